#include "terminal/PaintCost.hpp"

// A cell to send, and a move for each run of them.
template <typename ShownAt>
int CostGuess::differences(int row, ShownAt shownAt) const {
    int cost = 0;
    bool inRun = false;
    for (int column = 1; column <= target.columns(); ++column) {
        bool differs = shownAt(column) != context.appearances.of(target.cell(row, column), *target.grid);
        cost += differs + (differs && !inRun ? MoveCost : 0);
        inRun = differs;
    }
    return cost;
}

int CostGuess::rowOver(int row, int shownRow) const {
    if (same(shownRow, row)) return 0;
    return differences(row, [&](int column) { return shown.at(shownRow, column); });
}

int CostGuess::rowOverBlanks(int row, Appearance erased) const {
    return differences(row, [erased](int) { return erased; });
}

Appearance CostGuess::erasedWith(const CellLook& blank) const {
    CellLook erased = context.terminal.backColourErase ? CellLook{DefaultColour, blank.background} : CellLook{};
    return appearanceOf(U' ', erased, true);
}
