#include "terminal/PaintCost.hpp"

#include <algorithm>

// A cell to send, and a move for each run of them: the cells that differ
// as bits, 64 columns at a time, and a run begins at each bit whose left
// neighbour is clear.
template <typename ShownAt>
int CostGuess::differences(int row, ShownAt shownAt) const {
    const Appearance* wanted = target.appearanceRow(row);
    int columns = target.columns();
    int cost = 0;
    std::uint64_t lastBefore = 0;  // whether the column before the block differs
    for (int first = 0; first < columns; first += 64) {
        int count = std::min(64, columns - first);
        std::uint64_t differ = 0;
        for (int bit = 0; bit < count; ++bit) {
            differ |= std::uint64_t{shownAt(first + bit) != wanted[first + bit]} << bit;
        }
        std::uint64_t runStarts = differ & ~(differ << 1 | lastBefore);
        cost += __builtin_popcountll(differ) + MoveCost * __builtin_popcountll(runStarts);
        lastBefore = differ >> 63;
    }
    return cost;
}

int CostGuess::rowOver(int row, int shownRow) const {
    if (same(shownRow, row)) return 0;
    const Appearance* shownCells = shown.row(shownRow);
    return differences(row, [shownCells](int index) { return shownCells[index]; });
}

int CostGuess::rowOverBlanks(int row, Appearance erased) const {
    return differences(row, [erased](int) { return erased; });
}

Appearance CostGuess::erasedWith(const CellLook& blank) const {
    CellLook erased = context.terminal.backColourErase ? CellLook{DefaultColour, blank.background} : CellLook{};
    return appearanceOf(U' ', erased, true);
}
