#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/// How one character is sent to the terminal: its bytes, and whether they
/// belong inside the terminal's line-drawing set.
struct Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t length = 0;
    bool lineDrawing = false;

    std::string_view text() const { return {bytes.data(), length}; }
    /// A blank shows only its background.
    bool blank() const { return length == 1 && bytes[0] == ' ' && !lineDrawing; }
};

/// The glyph of every character for one terminal: the one place that decides
/// how characters reach the screen, for every screen Velor paints.
class GlyphTable {
public:
    /// Each character in UTF-8. Control characters, which the terminal would
    /// act on, show as "?"; the PC's byte 0 as a blank.
    static GlyphTable unicode();
    /// Printable ASCII as is; the characters of code page 437's box drawing
    /// through the terminal's line-drawing set (`lineDrawing` maps a VT100
    /// letter to the terminal's character, 0 where it has none), or an ASCII
    /// stand-in where the set lacks it; any other character as "?".
    static GlyphTable narrow(const std::array<char, 128>& lineDrawing);

    Glyph operator[](char32_t character) const {
        // Printable ASCII, most of every screen, is itself on every terminal.
        if (character >= U' ' && character < 0x7F) {
            Glyph glyph;
            glyph.bytes[0] = static_cast<char>(character);
            glyph.length = 1;
            return glyph;
        }
        return beyondAscii(character);
    }
    /// Whether `character` shows as a blank.
    bool blank(char32_t character) const { return character == U' ' || (character == 0 && utf8); }
    /// Whether characters beyond ASCII show as themselves (a UTF-8 terminal).
    bool showsUnicode() const { return utf8; }

private:
    Glyph beyondAscii(char32_t character) const;

    bool utf8 = false;
    /// By byte of code page 437, for a terminal without Unicode.
    std::array<Glyph, 256> narrowGlyphs{};
};
