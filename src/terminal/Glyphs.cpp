/*
 * Builds the table that turns each character into the bytes sent to one terminal. A UTF-8 table
 * encodes characters beyond ASCII as they are, showing controls, surrogates and values past
 * 0x10FFFF as "?". A narrow table is filled once for all 256 bytes of code page 437; a character
 * beyond ASCII is first mapped to its code page 437 byte and looked up there, or shows as "?"
 * where it has none.
 */
#include "terminal/Glyphs.hpp"

#include "codepage/Cp437.hpp"
#include "codepage/Utf8.hpp"

namespace {

Glyph glyphOf(std::string_view text, bool lineDrawing = false) {
    Glyph glyph;
    // Text longer than the four bytes a glyph holds is cut; the length is what was copied.
    glyph.length = static_cast<std::uint8_t>(text.copy(glyph.bytes.data(), glyph.bytes.size()));
    glyph.lineDrawing = lineDrawing;
    return glyph;
}

// What a terminal without line drawing shows for each VT100 letter, as
// curses has it: corners and tees as "+", lines as "-" and "|".
char asciiStandIn(char letter) {
    switch (letter) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a': return ':';
    case '0': return '#';
    default: return '+';
    }
}

// The C0 controls below 0x20, and DEL with the C1 controls up to 0x9F.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

GlyphTable GlyphTable::unicode() {
    GlyphTable table;
    table.utf8 = true;
    return table;
}

GlyphTable GlyphTable::narrow(const std::array<char, 128>& lineDrawing) {
    GlyphTable table;
    for (int byte = 0; byte < 256; ++byte) {
        NarrowGlyph narrow = narrowGlyph(static_cast<std::uint8_t>(byte));
        char character = narrow.character;
        if (!narrow.lineDrawing) {
            table.narrowGlyphs[byte] = glyphOf({&character, 1});
        } else if (char drawn = lineDrawing[static_cast<unsigned char>(character)]; drawn != 0) {
            table.narrowGlyphs[byte] = glyphOf({&drawn, 1}, true);
        } else {
            char standIn = asciiStandIn(character);
            table.narrowGlyphs[byte] = glyphOf({&standIn, 1});
        }
    }
    return table;
}

Glyph GlyphTable::beyondAscii(char32_t character) const {
    // In the narrow table, byte 0 takes whatever glyph the loop built for it.
    if (character == 0) return utf8 ? glyphOf(" ") : narrowGlyphs[0];
    if (!utf8) {
        std::optional<std::uint8_t> byte = unicodeToCp437(character);
        return byte ? narrowGlyphs[*byte] : glyphOf("?");
    }
    if (isControl(character) || character > 0x10FFFF || (character >= 0xD800 && character < 0xE000)) {
        return glyphOf("?");
    }
    Glyph glyph;
    glyph.length = static_cast<std::uint8_t>(encodeUtf8(character, glyph.bytes.data()));
    return glyph;
}
