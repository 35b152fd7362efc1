/*
 * Sorts each code point into how it shows on a Unicode terminal. ASCII counts as narrow, C1
 * controls and values past U+10FFFF as unshowable, and every other value is looked up in a table
 * of ranges; a value that no range covers is narrow.
 */
#include "codepage/CharacterWidth.hpp"

#include <algorithm>
#include <iterator>

namespace {

struct KindRange {
    char32_t first;
    char32_t last;
    CharacterKind kind;
};

constexpr KindRange kindRanges[] = {
#include "codepage/CharacterWidthTable.inc"
};

}  // namespace

CharacterKind characterKind(char32_t character) {
    if (character < 0x80) return CharacterKind::Narrow;
    if (character < 0xA0) return CharacterKind::Unshowable;  // C1 controls
    if (character > 0x10FFFF) return CharacterKind::Unshowable;
    // The table must be sorted by first code point. upper_bound finds the first range that starts
    // after the character, so only the range before it can hold the character.
    auto after = std::upper_bound(std::begin(kindRanges), std::end(kindRanges), character,
                                  [](char32_t c, const KindRange& range) { return c < range.first; });
    if (after == std::begin(kindRanges)) return CharacterKind::Narrow;
    const KindRange& range = *std::prev(after);
    return character <= range.last ? range.kind : CharacterKind::Narrow;
}
