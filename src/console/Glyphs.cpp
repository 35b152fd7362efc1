#include "console/Glyphs.hpp"

#include "codepage/Cp437.hpp"

namespace {

Glyph glyphOf(std::string_view text, bool lineDrawing = false) {
    Glyph glyph;
    // Copies at most four bytes, the longest UTF-8 form of one character; the glyph's length is
    // the number actually copied.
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

}  // namespace

GlyphTable GlyphTable::unicode() {
    GlyphTable table;
    for (int byte = 0; byte < 256; ++byte) {
        std::string text;
        appendUtf8(text, cp437ToUnicode(static_cast<std::uint8_t>(byte)));
        table.glyphs[byte] = glyphOf(text);
    }
    return table;
}

GlyphTable GlyphTable::narrow(const std::array<char, 128>& lineDrawing) {
    GlyphTable table;
    for (int byte = 0; byte < 256; ++byte) {
        NarrowGlyph narrow = narrowGlyph(static_cast<std::uint8_t>(byte));
        char character = narrow.character;
        if (!narrow.lineDrawing) {
            table.glyphs[byte] = glyphOf({&character, 1});
        } else if (char drawn = lineDrawing[static_cast<unsigned char>(character)]; drawn != 0) {
            // Marked as line drawing, so the painter switches into the set before sending it.
            table.glyphs[byte] = glyphOf({&drawn, 1}, true);
        } else {
            // Not marked, so it is sent outside the line-drawing set.
            char standIn = asciiStandIn(character);
            table.glyphs[byte] = glyphOf({&standIn, 1});
        }
    }
    return table;
}
