#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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

/// How many bytes the UTF-8 character that `lead` begins takes: 1 for ASCII,
/// 2 to 4 for a lead byte, 0 for a byte that begins no character.
std::size_t utf8Length(unsigned char lead);

/// Appends `character` to `text` in UTF-8.
void appendUtf8(std::string& text, char32_t character);
