#include "terminal/Glyphs.hpp"

#include "console/ScreenModel.hpp"
#include "terminal/PaintState.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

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

// A row's appearances are worked out several cells at once where the
// processor can: they must be those of its cells one by one, for every
// character kind, colour and attribute, on terminals of each kind.
TEST(CellAppearances, ARowLooksAsItsCellsOneByOne) {
    CellGrid grid(1, 203);  // not a multiple of four: the row's tail goes alone
    char32_t cluster = grid.addCluster(U"e\u0301");
    const char32_t characters[] = {U' ', PcNul, U'a', U'\u2554', U'\u65e5', U'~', U' ', U'\x7f'};
    for (int column = 1; column <= grid.columns(); ++column) {
        Cell& cell = grid.at(column, 1);
        cell.character = characters[column % 8];
        cell.foreground = static_cast<std::uint8_t>(column * 7 % 16);
        cell.background = static_cast<std::uint8_t>(column / 3 % 8);
        cell.attributes = static_cast<std::uint8_t>(column / 5 % 4);  // blink, reverse, both, none
        if (column % 17 == 0) {
            cell.character = cluster;
            cell.attributes |= Cluster;
        }
        if (column % 23 == 0 && column < grid.columns()) {
            cell.attributes |= WideStart;
            grid.at(column + 1, 1) = cell;
            grid.at(column + 1, 1).attributes = static_cast<std::uint8_t>((cell.attributes & ~WideStart) | WideEnd);
            ++column;
        }
    }
    // A cell of all zero bytes first in the tail, after the groups of four.
    grid.at(201, 1) = Cell{PcNul, 0, 0, 0};
    // Groups of four like the four before them, then one that differs from
    // them in a single byte: its last cell's background.
    for (int column = 97; column <= 116; ++column) grid.at(column, 1) = Cell{U' ', 7, 1, 0};
    grid.at(116, 1).background = 2;
    std::array<char, 128> noLineDrawing{};
    const GlyphTable tables[] = {GlyphTable::unicode(), GlyphTable::narrow(noLineDrawing)};
    for (const GlyphTable& glyphs : tables) {
        for (ColourSupport colours : {ColourSupport::None, ColourSupport::Eight, ColourSupport::Sixteen}) {
            CellAppearances appearances(glyphs, colours);
            std::vector<Appearance> row(static_cast<std::size_t>(grid.columns()));
            appearances.rowOf(grid.row(1), grid.columns(), grid, row.data());
            for (int column = 1; column <= grid.columns(); ++column) {
                ASSERT_EQ(row[column - 1], appearances.of(grid.at(column, 1), grid))
                    << "column " << column << ", colours " << static_cast<int>(colours) << ", unicode "
                    << glyphs.showsUnicode();
            }
        }
    }
}

}  // namespace
