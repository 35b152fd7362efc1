#include "terminal/Glyphs.hpp"

#include "console/ScreenModel.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// One table decides for every painted screen how a character reaches the terminal.
TEST(Glyphs, EachByteAsTheTerminalCanShowIt) {
    std::array<char, 128> xtermLineDrawing{};
    for (char letter : std::string("jklmnqtuvwxa0")) xtermLineDrawing[static_cast<unsigned char>(letter)] = letter;
    std::array<char, 128> noLineDrawing{};
    GlyphTable unicode = GlyphTable::unicode();
    GlyphTable narrow = GlyphTable::narrow(xtermLineDrawing);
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
        Glyph glyph = c.table[pcCharacter(static_cast<std::uint8_t>(c.byte))];
        EXPECT_EQ(glyph.text(), c.text);
        EXPECT_EQ(glyph.lineDrawing, c.lineDrawing);
        EXPECT_EQ(glyph.blank(), c.blank);
    }
}

}  // namespace
