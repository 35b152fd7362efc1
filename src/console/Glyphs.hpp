#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/// How one byte of code page 437 is sent to the terminal: its bytes, and
/// whether they belong inside the terminal's line-drawing set.
struct Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t length = 0;
    bool lineDrawing = false;

    std::string_view text() const { return {bytes.data(), length}; }
    /// A blank shows only its background.
    bool blank() const { return length == 1 && bytes[0] == ' ' && !lineDrawing; }
};

/// The glyph of every byte for one terminal. The one place that decides how
/// the PC's characters reach the screen, for every screen Velor paints.
class GlyphTable {
public:
    /// Each byte as its code page 437 character in UTF-8.
    static GlyphTable unicode();
    /// Printable ASCII as is; box drawing through the terminal's line-drawing
    /// set (`lineDrawing` maps a VT100 letter to the terminal's character, 0
    /// where it has none), or an ASCII stand-in where the set lacks it; any
    /// other byte as "?".
    static GlyphTable narrow(const std::array<char, 128>& lineDrawing);

    const Glyph& operator[](std::uint8_t byte) const { return glyphs[byte]; }

private:
    std::array<Glyph, 256> glyphs{};
};
