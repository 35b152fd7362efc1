#pragma once

#include <cstdint>

/// How a character takes its place on a terminal that shows Unicode.
enum class CharacterKind : std::uint8_t {
    Narrow,      // one column
    Combining,   // no column: it marks the character before it (an accent)
    Wide,        // two columns (CJK, emoji)
    Unshowable,  // a control, an unassigned code or a format character: shown as "?"
};

/// The kind of `character` by Unicode's tables (general category and East
/// Asian width); C0 controls and DEL, which have glyphs of the PC's, count as
/// narrow here.
CharacterKind characterKind(char32_t character);
