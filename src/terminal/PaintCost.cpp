#include "terminal/PaintCost.hpp"

#include <algorithm>

#include <immintrin.h>

namespace {

// Which of `count` (at most 64) cells from `wanted` differ from `shown`, or
// where `shown` is null from `everywhere`: a bit each.
std::uint64_t differingPlain(const Appearance* wanted, const Appearance* shown, Appearance everywhere, int count) {
    std::uint64_t differ = 0;
    for (int at = 0; at < count; ++at) differ |= std::uint64_t{wanted[at] != (shown ? shown[at] : everywhere)} << at;
    return differ;
}

// Rows are compared whole at every key, so four cells at a time where the
// processor can; made apart for a shown row and for one appearance
// everywhere, so that the loop does not ask which.
template <bool AgainstShown>
[[gnu::hot]] __attribute__((target("avx2"))) std::uint64_t differingAvx2(const Appearance* wanted,
                                                                         const Appearance* shown, Appearance everywhere,
                                                                         int count) {
    std::uint64_t differ = 0;
    __m256i same = _mm256_set1_epi64x(static_cast<long long>(everywhere));
    int at = 0;
    for (; at + 4 <= count; at += 4) {
        __m256i want = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wanted + at));
        __m256i have = AgainstShown ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shown + at)) : same;
        auto equal = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(want, have))));
        differ |= std::uint64_t{~equal & 15u} << at;
    }
    if (at < count) differ |= differingPlain(wanted + at, shown ? shown + at : nullptr, everywhere, count - at) << at;
    return differ;
}

// A cell to send, and a move for each run of them: the cells that differ
// as bits, 64 columns at a time, and a run begins at each bit whose left
// neighbour is clear. Made once with each way of comparing, so that the AVX2
// one counts bits with the processor's own instruction.
template <std::uint64_t (*differing)(const Appearance*, const Appearance*, Appearance, int)>
[[gnu::always_inline]] inline int costOfDifferences(const Appearance* wanted, const Appearance* shown,
                                                    Appearance everywhere, int columns) {
    int cost = 0;
    std::uint64_t lastBefore = 0;  // whether the column before the block differs
    for (int first = 0; first < columns; first += 64) {
        int count = std::min(64, columns - first);
        std::uint64_t differ = differing(wanted + first, shown ? shown + first : nullptr, everywhere, count);
        std::uint64_t runStarts = differ & ~(differ << 1 | lastBefore);
        cost += __builtin_popcountll(differ) + MoveCost * __builtin_popcountll(runStarts);
        lastBefore = differ >> 63;
    }
    return cost;
}

[[gnu::hot]] __attribute__((target("avx2,popcnt"))) int differencesAvx2(const Appearance* wanted,
                                                                        const Appearance* shown, Appearance everywhere,
                                                                        int columns) {
    if (shown) return costOfDifferences<differingAvx2<true>>(wanted, shown, everywhere, columns);
    return costOfDifferences<differingAvx2<false>>(wanted, nullptr, everywhere, columns);
}

int differencesPlain(const Appearance* wanted, const Appearance* shown, Appearance everywhere, int columns) {
    return costOfDifferences<differingPlain>(wanted, shown, everywhere, columns);
}

}  // namespace

[[gnu::hot]] int CostGuess::differences(int row, const Appearance* shownCells, Appearance everywhere) const {
    return differencesOf(target.appearanceRow(row), shownCells, everywhere, target.columns());
}

[[gnu::hot]] int CostGuess::differencesOf(const Appearance* wanted, const Appearance* shownCells, Appearance everywhere,
                                          int columns) const {
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return avx2 ? differencesAvx2(wanted, shownCells, everywhere, columns)
                : differencesPlain(wanted, shownCells, everywhere, columns);
}

// A row left in place that changed only in some columns differs only there.
[[gnu::hot]] int CostGuess::rowOver(int row, int shownRow) const {
    if (same(shownRow, row)) return 0;
    const PaintTarget::ChangedColumns* changed = shownRow == row ? target.changedColumns(row) : nullptr;
    if (!changed) return differences(row, shown.row(shownRow), 0);
    int first = changed->first - 1;
    return differencesOf(target.changedAppearances(*changed) + first, shown.row(row) + first, 0, changed->last - first);
}

[[gnu::hot]] int CostGuess::rowOverBlanks(int row, Appearance erased) const {
    return differences(row, nullptr, erased);
}

[[gnu::hot]] int CostGuess::shownRowOverBlanks(int shownRow, Appearance erased) const {
    return differencesOf(shown.row(shownRow), nullptr, erased, target.columns());
}

[[gnu::hot]] Appearance CostGuess::erasedWith(const CellLook& blank) const {
    CellLook erased = context.terminal.backColourErase ? CellLook{DefaultColour, blank.background} : CellLook{};
    return appearanceOf(U' ', erased, true);
}
