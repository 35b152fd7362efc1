#pragma once

// The ways to paint a frame, each with its guessed cost (see PaintCost.hpp).

#include "terminal/PaintCost.hpp"

#include <optional>
#include <vector>

/// Whether row `row` of a screen of `rows` rows will show what it must after
/// a scroll of `shift` in the region `top` to `bottom`, without being
/// painted: left where it is, or moved there. Asked of every row at every
/// frame: inline.
inline bool inPlaceAfterScroll(const CostGuess& guess, int row, int rows, int top, int bottom, int shift) {
    int from = row >= top && row <= bottom ? row + shift : row;
    bool stays = from == row || (from >= top && from <= bottom);
    return from >= 1 && from <= rows && stays && guess.same(from, row);
}

struct Plan {
    enum Kind { AsItStands, Scroll, Clear };

    Kind kind;
    int cost = 0;
    int top = 0;
    int bottom = 0;
    int shift = 0;       // of a scroll: rows up, or down where negative
    int background = 0;  // of a clear

    /// Whether row `row` of a screen of `rows` rows will show what it must
    /// without being painted.
    bool inPlace(const CostGuess& guess, int row, int rows) const {
        if (kind != Scroll) return kind == AsItStands && guess.same(row, row);
        return inPlaceAfterScroll(guess, row, rows, top, bottom, shift);
    }
};

/// The scroll that keeps the most rows where they must go, between the rows
/// that keep their place at the top and the bottom; none where no scroll
/// keeps a row or the terminal cannot scroll a region. `keepsMost` is set
/// when it keeps at least half the rows it moves: then it beats any other way.
std::optional<Plan> scrollPlan(const PaintContext& context, const CostGuess& guess, const PaintTarget& target,
                               bool& keepsMost);

/// Whether every row of the target shows as it must: then a frame only
/// places the cursor.
bool nothingDiffers(const CostGuess& guess, int rows);

/// Adds to `plans` the two that paint the screen where it stands: as it
/// stands (only where `anythingKnown` of what the terminal shows) and on a
/// cleared screen, in the background most of the frame's blanks have, with
/// every cell that is no such blank. A clear's cost is guessed only where
/// there is another plan to weigh it against.
void addInPlacePlans(const PaintContext& context, const CostGuess& guess, const PaintTarget& target, bool anythingKnown,
                     std::vector<Plan>& plans);
