#pragma once

// One way of painting a frame, on what the terminal shows or on a copy of
// it: the moves, the looks and the rows, each sent only where it changes
// something, and each kept track of in the shown screen.

#include "terminal/PaintState.hpp"

#include <string>
#include <vector>

struct Plan;
class CostGuess;

class Stroke {
public:
    /// The fewest bytes any of the terminal's moves takes to go right along a
    /// row, for `PaintContext::fewestBytesRight`. Moves that print numbers
    /// are shortest with the smallest.
    static std::size_t fewestBytesRight(const TerminalDescription& terminal, const SequenceCache& sequences);

    /// Paints on `shown`, adding the bytes to `out`.
    Stroke(const PaintContext& context, const PaintTarget& target, ShownScreen& shown, std::string& out)
        : out(out), context(context), target(target), state(shown) {}

    /// Paints every row but those marked as already showing what they must,
    /// then puts the cursor where the screen has it.
    void paintAll(const Plan& plan, const CostGuess& guess);
    void clearScreen(const CellLook& blank);
    /// Scrolls rows `top` to `bottom` up by `shift` rows (down where
    /// negative), so that the rows which only moved need not be sent again.
    void scroll(int top, int bottom, int shift);

    std::string& out;

private:
    const TerminalDescription& terminal() const { return context.terminal; }
    bool blankInTarget(int row, int column) const;
    bool erasable(const CellLook& look) const;
    Appearance erasedCell() const;
    bool moveTurnsAttributesOff() const;
    void readyToErase();

    // Moves.
    void ensureRegion(int top, int bottom);
    void knowRegion();
    void moveTo(int row, int column);
    void moveToRow(int row);
    /// One way to move the cursor, its length known before it is written:
    /// `pattern` filled in, or sent `times` times, after `prefix`. Length 0:
    /// no such way (the terminal lacks it), or none needed.
    struct Move {
        const std::string* prefix = nullptr;
        const std::string* pattern = nullptr;
        int first = 0;
        int second = 0;
        int times = 0;
        std::size_t length = 0;
    };
    /// A move down or up, then one along the row; or a cursor address alone.
    struct Route {
        Move vertical;
        Move horizontal;
        std::size_t length() const { return vertical.length + horizontal.length; }
    };
    Move filledMove(const std::string& pattern, int first, int second = 0) const;
    static Move steppedMove(const std::string& step, int times);
    static Move shorter(const Move& best, const Move& candidate);
    void write(const Move& move);
    Route shortestMove(int row, int column) const;
    Move verticalMove(int row) const;
    Move horizontalMove(int fromColumn, int column) const;
    bool canStepDown(int from, int steps) const;
    bool canStepUp(int from, int steps) const;
    bool rewriteGap(int row, int column, std::size_t moveLength);

    // Looks.
    void setLook(const CellLook& want, bool blank);
    void attributesOff();
    void setLineDrawing(Toggle wanted);

    // Rows.
    // `wanted`: the row's appearances, from column 1, where they are to be painted.
    void put(int row, int column, const Appearance* wanted);
    void advancePen(int column, int width);
    void forgetHalvesAround(int row, int column, int width);
    void putDifferences(int row, int fromColumn, int toColumn, const Appearance* wanted);
    int putPlainRun(int row, int column, int toColumn, const Appearance* wanted);
    void eraseFrom(int row, int column);
    int erasableTail(int row) const;
    void paintRow(int row);
    bool showsAsAtStart(int row) const;
    bool glyphAfter(int row, int column) const;

    const PaintContext& context;
    const PaintTarget& target;
    ShownScreen& state;
    /// The rows a scroll moved, or all after a clear: they no longer show
    /// what they showed when the frame began.
    int movedTop = 0;
    int movedBottom = -1;
};
