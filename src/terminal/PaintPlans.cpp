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

// Rows that keep their place at top and bottom bound the region.
void findRegion(const CostGuess& guess, int rows, int& top, int& bottom) {
    bottom = rows;
    while (bottom >= 1 && guess.same(bottom, bottom)) --bottom;
    top = 1;
    while (top <= bottom && guess.same(top, top)) ++top;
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

// What each row costs after the scroll: rows outside the region as they
// stand, rows that moved from where they came from, and the rows that come
// in as blanks.
int costAfterScroll(const PaintContext& context, const CostGuess& guess, const PaintTarget& target, const Plan& plan) {
    int cost = ScrollCost;
    for (int row = 1; row <= target.rows(); ++row) {
        int from = row + plan.shift;
        if (row < plan.top || row > plan.bottom) {
            cost += guess.rowOver(row, row);
        } else if (from >= plan.top && from <= plan.bottom) {
            cost += guess.rowOver(row, from);
        } else {
            CellLook incoming = context.appearances.lookOf(target.cell(row, target.columns()));
            cost += guess.rowOverBlanks(row, guess.erasedWith(incoming));
        }
    }
    return cost;
}

Plan regionPlan(const PaintContext& context, const CostGuess& guess, const PaintTarget& target, int top, int bottom,
                int shift) {
    Plan plan(Plan::Scroll, target.rows());
    plan.top = top;
    plan.bottom = bottom;
    plan.shift = shift;
    plan.cost = costAfterScroll(context, guess, target, plan);
    return plan;
}

}  // namespace

std::optional<Plan> scrollPlan(const PaintContext& context, const CostGuess& guess, const PaintTarget& target,
                               bool& keepsMost) {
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

    Plan plan = regionPlan(context, guess, target, top, bottom, best.shift);
    // A row at the edge of the region that the scroll would only fill anew,
    // such as a status row that changed, may cost less left where it is.
    for (auto [narrowTop, narrowBottom] : {std::pair{top, bottom - 1}, std::pair{top + 1, bottom}}) {
        if (narrowBottom - narrowTop < 2 || std::abs(best.shift) > narrowBottom - narrowTop) continue;
        Plan narrower = regionPlan(context, guess, target, narrowTop, narrowBottom, best.shift);
        if (narrower.cost < plan.cost) plan = std::move(narrower);
    }
    for (int row = 1; row <= target.rows(); ++row) {
        bool inRegion = row >= plan.top && row <= plan.bottom;
        int from = inRegion ? row + best.shift : row;
        bool stays = from == row || (from >= plan.top && from <= plan.bottom);
        plan.rowsInPlace[row] = from >= 1 && from <= target.rows() && stays && guess.same(from, row);
    }
    keepsMost = 2 * best.kept >= bottom - top + 1;
    return plan;
}

Plan asItStandsPlan(const CostGuess& guess, const PaintTarget& target) {
    Plan plan(Plan::AsItStands, target.rows());
    for (int row = 1; row <= target.rows(); ++row) {
        plan.cost += guess.rowOver(row, row);
        plan.rowsInPlace[row] = guess.same(row, row);
    }
    return plan;
}

Plan clearPlan(const PaintContext& context, const CostGuess& guess, const PaintTarget& target, bool guessCost) {
    std::array<int, 8> blanksByBackground{};
    for (int row = 1; row <= target.rows(); ++row) {
        for (int column = 1; column <= target.columns(); ++column) {
            const Cell& cell = target.cell(row, column);
            if (context.glyphs.blank(cell.character) && !(cell.attributes & (WideEnd | Cluster))) {
                ++blanksByBackground[cell.background];
            }
        }
    }
    auto common = std::max_element(blanksByBackground.begin(), blanksByBackground.end());
    Plan plan(Plan::Clear, target.rows());
    plan.cost = ClearCost;
    plan.background = static_cast<int>(common - blanksByBackground.begin());
    if (!guessCost) return plan;
    Appearance erased = guess.erasedWith(context.appearances.blankLook(plan.background));
    for (int row = 1; row <= target.rows(); ++row) plan.cost += guess.rowOverBlanks(row, erased);
    return plan;
}
