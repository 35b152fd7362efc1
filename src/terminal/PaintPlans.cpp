#include "terminal/PaintPlans.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace {

struct Shift {
    int shift = 0;
    int kept = 0;
};

// Rows that keep their place at top and bottom bound the region; so do
// rows that changed only in some columns, such as a status row: left in
// place, only those columns go, where a scroll would fill the row anew.
void findRegion(const CostGuess& guess, int rows, int& top, int& bottom) {
    auto keepsPlace = [&guess](int row) { return guess.same(row, row) || guess.changedInPlace(row); };
    bottom = rows;
    while (bottom >= 1 && keepsPlace(bottom)) --bottom;
    top = 1;
    while (top <= bottom && keepsPlace(top)) ++top;
}

// Shifts from the smallest on: a shift of s keeps at most all rows but s,
// so once one keeps that many, no larger shift can do better.
Shift bestShift(const CostGuess& guess, int top, int bottom) {
    Shift best;
    for (int row = top; row <= bottom; ++row) best.kept += guess.same(row, row);
    int rows = bottom - top + 1;
    for (int distance = 1; distance < rows && best.kept < rows - distance; ++distance) {
        for (int shift : {distance, -distance}) {
            int kept = 0;
            for (int row = std::max(top, top - shift); row <= std::min(bottom, bottom - shift); ++row) {
                kept += guess.same(row + shift, row);
            }
            if (kept > best.kept) best = {shift, kept};
        }
    }
    return best;
}

// What a row costs after a scroll of `shift` in the region `top` to
// `bottom`: outside it as it stands, moved from where it came from, or, where
// it comes in, over blanks.
[[gnu::hot]] int rowAfterScroll(const PaintContext& context, const CostGuess& guess, const PaintTarget& target, int row,
                                int top, int bottom, int shift) {
    int from = row + shift;
    if (row < top || row > bottom) return guess.rowOver(row, row);
    if (from >= top && from <= bottom) return guess.rowOver(row, from);
    CellLook incoming = context.appearances.lookOf(target.cell(row, target.columns()));
    Appearance erased = guess.erasedWith(incoming);
    // A row that would have moved in a wider region is on the screen as it is.
    if (from >= 1 && from <= target.rows() && guess.same(from, row)) return guess.shownRowOverBlanks(from, erased);
    return guess.rowOverBlanks(row, erased);
}

// A scroll of `shift` in the region `top` to `bottom`, and its cost.
struct ScrolledRegion {
    int top = 0;
    int bottom = 0;
    int shift = 0;
    int cost = 0;
};

// What narrowing looks at: the cost of each edge row of the region and of
// the row that came from it (0 for a row off the screen).
struct EdgeCosts {
    std::array<int, 4> rows{};
    std::array<int, 4> costs{};

    void take(int row, int cost) {
        for (std::size_t which = 0; which < rows.size(); ++which) {
            if (rows[which] == row) costs[which] = cost;
        }
    }
    int of(int row) const {
        for (std::size_t which = 0; which < rows.size(); ++which) {
            if (rows[which] == row) return costs[which];
        }
        return 0;
    }
};

[[gnu::hot]] ScrolledRegion regionCost(const PaintContext& context, const CostGuess& guess, const PaintTarget& target,
                                       int top, int bottom, int shift, EdgeCosts& edges) {
    ScrolledRegion region{top, bottom, shift, ScrollCost};
    // The row that came from an edge row, where it is in the region (0: none).
    auto inRegion = [top, bottom](int row) { return row >= top && row <= bottom ? row : 0; };
    edges.rows = {top, inRegion(top - shift), bottom, inRegion(bottom - shift)};
    for (int row = 1; row <= target.rows(); ++row) {
        // Most rows only moved, or stay as they are: they cost nothing.
        if (inPlaceAfterScroll(guess, row, target.rows(), top, bottom, shift)) continue;
        int cost = rowAfterScroll(context, guess, target, row, top, bottom, shift);
        region.cost += cost;
        if (cost != 0) edges.take(row, cost);
    }
    return region;
}

// The region one row narrower at `edge` (its top or bottom row). Only two
// rows cost otherwise: the edge row, now left in place, and the row that
// came from it, now coming in over blanks. Where both cost nothing as the
// region stands, no narrowing can do better. Nor where the row that came
// from the edge row only moved, as a line does when a new one comes in
// above it: it would come in over blanks as the edge row shows now, and a
// cell of the edge row that differs from a blank differs from what it shows
// or shows other than a blank, so painting both costs about as much at
// least as painting the edge row over blanks.
ScrolledRegion narrowed(const PaintContext& context, const CostGuess& guess, const PaintTarget& target,
                        const ScrolledRegion& region, const EdgeCosts& edges, int edge) {
    ScrolledRegion narrower = region;
    if (edge == region.top) {
        ++narrower.top;
    } else {
        --narrower.bottom;
    }
    std::array<int, 2> rows = {edge, edge - region.shift};
    int change = -(edges.of(rows[0]) + edges.of(rows[1]));
    bool onlyMoved = rows[1] >= region.top && rows[1] <= region.bottom && edges.of(rows[1]) == 0;
    if (change == 0 || onlyMoved) return region;
    for (int row : rows) {
        if (row < region.top || row > region.bottom) continue;
        change += rowAfterScroll(context, guess, target, row, narrower.top, narrower.bottom, region.shift);
        // Costs only add: once narrowing saves nothing, the other row cannot
        // make it save, and need not be worked out.
        if (change >= 0) return region;
    }
    narrower.cost += change;
    return narrower;
}

}  // namespace

[[gnu::hot]] std::optional<Plan> scrollPlan(const PaintContext& context, const CostGuess& guess,
                                            const PaintTarget& target, bool& keepsMost) {
    keepsMost = false;
    const TerminalDescription& terminal = context.terminal;
    if (terminal.scrollRegion.empty() || terminal.scrollForward.empty() || terminal.scrollReverse.empty()) {
        return std::nullopt;
    }
    int top = 0;
    int bottom = 0;
    findRegion(guess, target.rows(), top, bottom);
    if (bottom - top < 2) return std::nullopt;
    Shift best = bestShift(guess, top, bottom);
    if (best.shift == 0) return std::nullopt;

    EdgeCosts edges;
    ScrolledRegion whole = regionCost(context, guess, target, top, bottom, best.shift, edges);
    ScrolledRegion chosen = whole;
    // A row at the edge of the region that the scroll would only fill anew,
    // such as a status row that changed, may cost less left where it is.
    bool narrowable = bottom - 1 - top >= 2 && std::abs(best.shift) <= bottom - 1 - top;
    for (int edge : {bottom, top}) {
        if (!narrowable) break;
        ScrolledRegion narrower = narrowed(context, guess, target, whole, edges, edge);
        if (narrower.cost < chosen.cost) chosen = narrower;
    }
    Plan plan{Plan::Scroll, chosen.cost, chosen.top, chosen.bottom, chosen.shift};
    keepsMost = 2 * best.kept >= bottom - top + 1;
    return plan;
}

bool nothingDiffers(const CostGuess& guess, int rows) {
    for (int row = 1; row <= rows; ++row) {
        if (!guess.same(row, row)) return false;
    }
    return true;
}

// A row's cost in both plans is guessed in turn: its appearances are then
// worked out once, where a new page has more rows than the target keeps.
void addInPlacePlans(const PaintContext& context, const CostGuess& guess, const PaintTarget& target, bool anythingKnown,
                     std::vector<Plan>& plans) {
    std::array<int, 8> blanksByBackground{};
    for (int row = 1; row <= target.rows(); ++row) {
        const Cell* cells = target.grid->row(row);
        for (int column = 0; column < target.columns(); ++column) {
            if (context.appearances.blank(cells[column])) ++blanksByBackground[cells[column].background & 7];
        }
    }
    auto common = std::max_element(blanksByBackground.begin(), blanksByBackground.end());
    Plan clear{Plan::Clear, ClearCost};
    clear.background = static_cast<int>(common - blanksByBackground.begin());
    // With nothing on the screen known and no scroll, a clear is surely shortest.
    bool guessClear = anythingKnown || !plans.empty();
    Plan asItStands{Plan::AsItStands};
    Appearance erased = guess.erasedWith(context.appearances.blankLook(clear.background));
    for (int row = 1; guessClear && row <= target.rows(); ++row) {
        if (anythingKnown) asItStands.cost += guess.rowOver(row, row);
        clear.cost += guess.rowOverBlanks(row, erased);
    }
    if (anythingKnown) plans.push_back(std::move(asItStands));
    plans.push_back(std::move(clear));
}
