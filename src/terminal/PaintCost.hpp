#pragma once

// The painter's guess at what a frame costs, in bytes sent, for choosing a
// way to paint it before painting it.
//
// A frame can be painted on what the terminal shows as it stands, after a
// scroll of the rows that only moved, or on a cleared screen. Each way sends
// the cells that differ from what the terminal will show by then, and a
// cursor move before each run of them. The guess counts:
//
// - a cell: 1 byte. Most cells are ASCII; a box-drawing glyph takes 3 in
//   UTF-8, but it takes them in every way of painting alike.
// - a move to the start of a run: MoveCost, 3 bytes. The moves the painter
//   finds are mostly a carriage return and a line feed (2 bytes), a
//   backspace (1), a column address (ESC [ n G, 4 or 5) or a cursor address
//   (ESC [ r ; c H, 6 to 8); 3 is their usual mean between runs of a page.
// - a clear: ClearCost, 12 bytes: the background colour of the clear
//   (ESC [ 4 n m, 5), then home and erase (ESC [ H ESC [ 2 J, 7).
// - a scroll: ScrollCost, 16 bytes: the scroll region (ESC [ t ; b r, 6 to
//   8), a move to its edge (about 6), and a line feed or a reverse index per
//   row (1 or 2).
//
// Colour changes are not counted: a frame's new text needs about the same in
// every way. That is where the guess errs most, by up to one colour sequence
// (5 bytes) for every few cells sent, so about a fifth of the cost; and a
// plan's fixed part can be off by up to a scroll set-up. Plans whose guesses
// lie within that margin of the cheapest are too close to call: the painter
// paints each on a copy of the terminal's state and keeps the shortest.
//
// A trial costs about as much CPU as painting: for a frame of a few rows
// it is cheap, and the bytes it saves are a good part of the frame. A frame
// guessed above TrialLimit (a new page, about a third of an 80x25 screen
// or more) is painted once, the cheapest guess's way: there the margin is a
// few per cent of the bytes, and a second painting would double the time.

#include "terminal/PaintState.hpp"

#include <cstdint>
#include <vector>

inline constexpr int MoveCost = 3;
inline constexpr int ClearCost = 12;
inline constexpr int ScrollCost = 16;
inline constexpr int TrialLimit = 600;

/// Whether a plan guessed at `cost` might yet beat one guessed at `cheapest`.
inline bool tooCloseToCall(int cost, int cheapest) { return cost <= cheapest + cheapest / 5 + ScrollCost; }

/// Guesses what rows cost to paint over what the terminal shows.
class CostGuess {
public:
    CostGuess(const PaintContext& context, const ShownScreen& shown, const std::vector<std::uint64_t>& shownRowKeys,
              const PaintTarget& target)
        : context(context), shown(shown), shownRowKeys(shownRowKeys), target(target) {}

    /// Whether shown row `shownRow` shows what row `row` of the target holds.
    bool same(int shownRow, int row) const {
        return shownRowKeys[shownRow] != 0 && shownRowKeys[shownRow] == target.rowKeys[row];
    }
    /// Whether row `row` shows as it must but in some columns, which a plan
    /// that leaves it in place paints alone.
    bool changedInPlace(int row) const { return target.changedColumns(row) != nullptr; }
    /// Target row `row` painted over shown row `shownRow`.
    int rowOver(int row, int shownRow) const;
    /// Target row `row` painted over a row of blanks in `erased`.
    int rowOverBlanks(int row, Appearance erased) const;
    /// The same for shown row `shownRow`: for a target row that only moved,
    /// whose cells need not be worked out, since the terminal shows them.
    int shownRowOverBlanks(int shownRow, Appearance erased) const;
    /// What erasing shows where the blank to erase with looks `blank`: its
    /// background where the terminal erases in the current one (bce).
    Appearance erasedWith(const CellLook& blank) const;

private:
    /// Against the cells of a shown row, or where it is null, against
    /// `everywhere` in every column.
    int differences(int row, const Appearance* shownCells, Appearance everywhere) const;
    int differencesOf(const Appearance* wanted, const Appearance* shownCells, Appearance everywhere, int columns) const;

    const PaintContext& context;
    const ShownScreen& shown;
    const std::vector<std::uint64_t>& shownRowKeys;
    const PaintTarget& target;
};
