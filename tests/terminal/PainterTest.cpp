// The bytes the painter sends, as a terminal receives them. The terminals'
// descriptions come from the terminfo database; the expected bytes are those
// terminals' own sequences, written out.

#include "terminal/Painter.hpp"

#include "console/ScreenModel.hpp"
#include "terminal/Terminfo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

class Terminal {
public:
    explicit Terminal(const char* type, bool unicode = true)
        : description(describe(type)),
          glyphs(unicode ? GlyphTable::unicode() : GlyphTable::narrow(description.lineDrawing)),
          painter(description, glyphs, colourSupport(description.colourCount, !description.setForeground.empty())) {}

    std::string paint(const ScreenModel& screen, unsigned bells = 0) {
        std::string out;
        painter.paint(screen.cells(), bells, out);
        return out;
    }

    TerminalDescription description;
    GlyphTable glyphs;
    Painter painter;

private:
    static TerminalDescription describe(const char* type) {
        std::string problem;
        auto description = readTerminfo(type, problem);
        if (!description) ADD_FAILURE() << problem;
        return description.value_or(TerminalDescription{});
    }
};

// A cleared screen with `text` in light grey from the top left.
ScreenModel screenWith(std::string_view text) {
    ScreenModel screen;
    screen.clearAll();
    screen.putBytes(text);
    return screen;
}

TEST(Painter, FirstPaintClearsTheScreenAndSendsOnlyTheText) {
    Terminal xterm("xterm-256color");
    ScreenModel screen = screenWith("");
    screen.setForeground(4);
    screen.putBytes("AB");
    // Scroll region known (the rows above the last), attributes off, black,
    // clear; then red text.
    EXPECT_EQ(xterm.paint(screen), "\x1b[1;24r\x1b(B\x1b[m\x1b[40m\x1b[H\x1b[2J\x1b[31mAB");
}

TEST(Painter, SendsOnlyWhatChanged) {
    Terminal xterm("xterm-256color");
    ScreenModel screen = screenWith("ABCDEFGHIJ");
    xterm.paint(screen);

    struct Step {
        const char* name;
        std::function<void(ScreenModel&)> change;
        std::string bytes;
    };
    const Step steps[] = {
        {"nothing", [](ScreenModel&) {}, ""},
        {"one letter, one column back",
         [](ScreenModel& s) {
             s.moveTo(10, 1);
             s.putBytes("j");
         },
         "\bj"},
        {"the foreground alone",
         [](ScreenModel& s) {
             s.moveTo(10, 1);
             s.setForeground(2);
             s.putBytes("J");
             s.setForeground(7);
         },
         "\b\x1b[32mJ"},
        {"a shorter row: its tail erased",
         [](ScreenModel& s) {
             s.moveTo(3, 1);
             s.clearRestOfRow();
             s.moveTo(3, 1);
         },
         "\x1b[3G\x1b[K"},
        {"the cursor alone, to the next row", [](ScreenModel& s) { s.moveTo(1, 2); }, "\n\r"},
        {"two cells shown between two changed: written again, shorter than a move",
         [](ScreenModel& s) {
             s.moveTo(1, 1);
             s.putBytes("xB y");
             s.moveTo(1, 2);
         },
         "\x1b[A\x1b[37mxB y\n\r"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(screen);
        EXPECT_EQ(xterm.paint(screen), step.bytes);
    }
}

// A page of numbered rows above a status row, the cursor resting at its end.
ScreenModel page(int first) {
    ScreenModel screen;
    screen.clearAll();
    for (int row = 1; row <= 24; ++row) {
        screen.moveTo(1, row);
        screen.putBytes("row " + std::to_string(first + row - 1));
    }
    screen.setBackground(1);
    screen.moveTo(1, 25);
    screen.putBytes("status");
    screen.setBackground(0);
    screen.moveTo(80, 25);
    return screen;
}

TEST(Painter, ScrollsTheRowsThatMovedWithinARegionThatStaysSet) {
    Terminal xterm("xterm-256color");
    xterm.paint(page(1));
    // The region above the status row was set with the first screen; the
    // first scroll sets the black that the new row comes in with.
    EXPECT_EQ(xterm.paint(page(2)), "\x1b[40m\x1b[A\n\rrow 25\x1b[25;80H");
    EXPECT_EQ(xterm.paint(page(3)), "\x1b[A\n\rrow 26\x1b[25;80H");
    EXPECT_EQ(xterm.paint(page(2)), "\x1b[H\x1bMrow 2\x1b[25;80H");
}

// A pattern of a few fixed bytes around its numbers is filled at once; one
// of more bytes than that goes through terminfo's machine: the same bytes.
TEST(Painter, LongAndShortPatternsAreFilledAlike) {
    for (std::size_t tail : {60, 200}) {
        SCOPED_TRACE(tail);
        std::string problem;
        TerminalDescription description = readTerminfo("xterm-256color", problem).value_or(TerminalDescription{});
        description.scrollRegion = "\x1b[%i%p1%d;%p2%dr" + std::string(tail, 'x');
        GlyphTable glyphs = GlyphTable::unicode();
        Painter painter(description, glyphs, colourSupport(description.colourCount, true));
        std::string out;
        painter.paint(screenWith("AB").cells(), 0, out);
        EXPECT_EQ(out.substr(0, 7 + tail), "\x1b[1;24r" + std::string(tail, 'x'));
    }
}

// The Linux view's page: rows drawn whole, and a status row changed a cell
// at a time, as its digits change.
TEST(Painter, AStatusRowChangedCellByCellGoesOnlyWhereItChanged) {
    Terminal xterm("xterm-256color");
    CellGrid grid(25, 80);
    auto write = [&grid](int row, std::string_view text) {
        Cell* cells = grid.row(row);
        for (std::size_t at = 0; at < text.size(); ++at) cells[at].character = static_cast<char32_t>(text[at]);
    };
    auto status = [&grid](std::string_view text) {
        for (std::size_t at = 0; at < text.size(); ++at) {
            int column = static_cast<int>(at) + 1;
            auto character = static_cast<char32_t>(text[at]);
            if (std::as_const(grid).at(column, 25).character != character) {
                grid.cellToChange(column, 25) = Cell{character, 7, 1, 0};
            }
        }
    };
    for (int row = 1; row <= 24; ++row) write(row, "row " + std::to_string(row));
    status(" lines 1-24 of 99");
    std::string out;
    xterm.painter.paint(grid, 0, out);

    grid.moveRows(1, 24, 1);
    write(24, "row 25     ");
    status(" lines 2-25 of 99");
    out.clear();
    xterm.painter.paint(grid, 0, out);
    // The rows above the status row scroll; of the status row, only the
    // columns from the first changed digit to the last go.
    EXPECT_EQ(out, "\x1b[40m\x1b[24d\nrow 25\x1b[25;8H\x1b[44m2-25\x1b[H");
}

// How each kind of terminal shows a cell: the line-drawing set outside
// UTF-8, bright colours as bold with eight colours, a background as reverse
// without colours.
TEST(Painter, EachKindOfTerminalShowsTheCellsAsItCan) {
    struct Case {
        const char* name;
        const char* type;
        bool unicode;
        std::function<void(ScreenModel&)> draw;
        std::string bytes;
    };
    const Case cases[] = {
        {"line drawing outside UTF-8", "xterm-256color", false,
         [](ScreenModel& s) {
             s.putBytes("\xc4\xc4"
                        "A\x82");
         },
         "\x1b(0qq\x1b(BA?"},
        // Bold can only be turned off with every attribute, colours included.
        {"eight colours show bright as bold", "xterm", true,
         [](ScreenModel& s) {
             s.setForeground(14);
             s.putBytes("Y");
             s.setForeground(7);
             s.putBytes("g");
         },
         "\x1b[1m\x1b[33mY\x1b(B\x1b[m\x1b[37m\x1b[40mg"},
        {"without colours a background is reverse", "vt100", true,
         [](ScreenModel& s) {
             s.setBackground(1);
             s.putBytes("x");
         },
         "\x1b[7mx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal terminal(c.type, c.unicode);
        ScreenModel screen = screenWith("");
        c.draw(screen);
        std::string out = terminal.paint(screen);
        EXPECT_NE(out.find(c.bytes), std::string::npos) << out;
        EXPECT_EQ(out.find("$<"), std::string::npos) << "padding left in: " << out;
    }
}

TEST(Painter, ATerminalTooSmallShowsWhatVelorNeeds) {
    Terminal xterm("xterm-256color");
    xterm.painter.setTerminalSize(20, 70);
    EXPECT_EQ(xterm.paint(screenWith("text")),
              "\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[11;10HVelor needs 80 columns and 25 rows; it has 70 x 20.");
    EXPECT_EQ(xterm.paint(screenWith("more text")), "");
    xterm.painter.setTerminalSize(25, 80);
    EXPECT_NE(xterm.paint(screenWith("more text")).find("more text"), std::string::npos);
}

// Only a blank can stand there (the PC scrolls when it writes the last
// cell), and where erasing cannot give its background it must be written.
TEST(Painter, TheLastCellStaysUnwrittenWhereWritingItWouldScroll) {
    Terminal wrapsAtOnce("xterm-256color");
    wrapsAtOnce.description.eatsNewline = false;
    wrapsAtOnce.description.backColourErase = false;
    ScreenModel screen;
    screen.setBackground(1);
    screen.clearAll();
    std::string out = wrapsAtOnce.paint(screen);
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 80 * 25 - 1);
}

TEST(Painter, ABellRingsOnce) {
    Terminal xterm("xterm-256color");
    std::string out = xterm.paint(screenWith("ding"), 1);
    EXPECT_EQ(out.back(), '\a');
}

}  // namespace
