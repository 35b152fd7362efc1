#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

/// The Unicode character that code page 437 shows for `byte`. Bytes 1 to 31 and
/// 127 show the PC's glyphs (a smiley for 1, a house for 127); 0 shows as a blank.
char32_t cp437ToUnicode(std::uint8_t byte);

/// The code page 437 byte that shows `character`, if one does.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

/// How a byte shows on a terminal without Unicode: as an ASCII character, or as
/// a character of the terminal's line-drawing set (named by its VT100 letter:
/// 'q' a horizontal line, 'x' a vertical one, 'l' a top-left corner...).
struct NarrowGlyph {
    char character;
    bool lineDrawing = false;

    bool operator==(const NarrowGlyph&) const = default;
};

/// Printable ASCII shows as is, box drawing and shading through the line-drawing
/// set (double lines as single ones), anything else as "?".
NarrowGlyph narrowGlyph(std::uint8_t byte);

// The bytes the PC screen acts on instead of showing their glyphs. Every
// other byte, tab included, shows its glyph and takes a column.
inline constexpr std::uint8_t Bell = 7;             // rings; takes no column
inline constexpr std::uint8_t Backspace = 8;        // one column left, never past column 1; erases nothing
inline constexpr std::uint8_t LineFeed = 10;        // one row down, same column
inline constexpr std::uint8_t CarriageReturn = 13;  // to column 1

constexpr bool actsOnCursor(std::uint8_t byte) {
    return byte == Bell || byte == Backspace || byte == LineFeed || byte == CarriageReturn;
}
