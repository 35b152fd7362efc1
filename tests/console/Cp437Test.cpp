/*
 * Checks the code page 437 conversions in both directions, and the per-byte tables that decide
 * what text a terminal is sent for each byte. Wide terminals get the PC's Unicode glyph. Narrow
 * ones get ASCII, a letter from the terminal's line-drawing set, or '?' where neither fits. The
 * GlyphTable built from a map of the terminal's line-drawing letters is the table that painted
 * screens index by byte.
 */
#include "console/Cp437.hpp"
#include "console/Glyphs.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, ShowsEachByteAsThePcDid) {
    struct Case {
        int byte;
        char32_t glyph;
    };
    // Byte 0 shows as a plain space, but 255 shows as a no-break space, so 255 still has a Unicode
    // character of its own to map back from.
    for (Case c : {Case{0, U' '}, Case{1, U'☺'}, Case{9, U'○'}, Case{27, U'←'}, Case{31, U'▼'}, Case{'A', U'A'},
                   Case{127, U'⌂'}, Case{128, U'Ç'}, Case{179, U'│'}, Case{201, U'╔'}, Case{219, U'█'},
                   Case{225, U'ß'}, Case{254, U'■'}, Case{255, U'\u00A0'}}) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(c.byte)), c.glyph);
    }
}

// The round trip starts at 1 because byte 0's glyph is the same space as byte 32, so mapping back
// cannot return 0.
TEST(Cp437, EveryByteButZeroHasItsOwnGlyph) {
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(byte))), byte);
    }
    // A character that has no code page 437 byte gives no value rather than a nearby byte.
    EXPECT_EQ(unicodeToCp437(U'€'), std::nullopt);
}

TEST(Cp437, NarrowTerminalsGetAsciiOrLineDrawing) {
    struct Case {
        int byte;
        NarrowGlyph glyph;
    };
    // The flag marks a letter that must go out in the terminal's line-drawing set; double lines
    // such as 205 and 188 fall back to the single-line letters.
    for (Case c : {Case{'a', {'a'}}, Case{' ', {' '}}, Case{'~', {'~'}}, Case{179, {'x', true}},
                   Case{196, {'q', true}}, Case{201, {'l', true}}, Case{205, {'q', true}}, Case{188, {'j', true}},
                   Case{206, {'n', true}}, Case{177, {'a', true}}, Case{219, {'0', true}}, Case{1, {'?'}},
                   Case{127, {'?'}}, Case{130, {'?'}}, Case{220, {'?'}}}) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(narrowGlyph(static_cast<std::uint8_t>(c.byte)), c.glyph);
    }
}

// One table decides for every painted screen how a byte reaches the terminal.
TEST(Glyphs, EachByteAsTheTerminalCanShowIt) {
    // Only entries for letters the terminal draws are non-zero; a table built from it uses line
    // drawing for just those letters.
    std::array<char, 128> xtermLineDrawing{};
    for (char letter : std::string("jklmnqtuvwxa0")) xtermLineDrawing[static_cast<unsigned char>(letter)] = letter;
    std::array<char, 128> noLineDrawing{};
    GlyphTable unicode = GlyphTable::unicode();
    GlyphTable narrow = GlyphTable::narrow(xtermLineDrawing);
    // With no letters in the map, corners, lines and blocks fall back to '+', '-' and '#', as the
    // last three cases check.
    GlyphTable plain = GlyphTable::narrow(noLineDrawing);
    struct Case {
        const char* name;
        const GlyphTable& table;
        int byte;
        std::string text;
        bool lineDrawing;
        bool blank;
    };
    const Case cases[] = {
        {"UTF-8 box drawing", unicode, 201, "\xe2\x95\x94", false, false},
        {"UTF-8 blank", unicode, ' ', " ", false, true},
        {"UTF-8 byte 0 is a blank", unicode, 0, " ", false, true},
        {"UTF-8 smiley", unicode, 1, "\xe2\x98\xba", false, false},
        {"narrow letter", narrow, 'a', "a", false, false},
        {"narrow double line as a single one", narrow, 205, "q", true, false},
        {"narrow accented letter", narrow, 130, "?", false, false},
        {"no line drawing: a corner", plain, 201, "+", false, false},
        {"no line drawing: a line", plain, 196, "-", false, false},
        {"no line drawing: a block", plain, 219, "#", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is indexed by the byte itself, so every byte 0 to 255 has an entry, including
        // 0, which reads as a blank.
        const Glyph& glyph = c.table[static_cast<std::uint8_t>(c.byte)];
        EXPECT_EQ(glyph.text(), c.text);
        EXPECT_EQ(glyph.lineDrawing, c.lineDrawing);
        EXPECT_EQ(glyph.blank(), c.blank);
    }
}

}  // namespace
