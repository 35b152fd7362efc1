/*
 * Checks ScreenModel, an 80-by-25 grid of cells with a cursor, against PC console output rules:
 * wrapping, scrolling, control bytes, cursor moves, clearing and colours. Each output case starts
 * from a fresh model and runs its actions. It then compares only the rows it lists, with trailing
 * blanks trimmed, and the 1-based cursor. The colour tests read blank(), the cell a clear or
 * scroll would write, which carries the foreground, background and blink in force.
 */
#include "console/ScreenModel.hpp"

#include "support/ScreenRows.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct RowExpectation {
    int row;
    std::string text;
};

// column and row are where the cursor must stand after act, both counted from 1; an empty rows
// list checks the cursor alone.
struct OutputCase {
    const char* name;
    std::function<void(ScreenModel&)> act;
    std::vector<RowExpectation> rows;
    int column;
    int row;
};

// Labels every row so a scroll or a clear shows which rows moved; the cursor ends after "row 25",
// in column 7 of row 25.
void fillRows(ScreenModel& screen) {
    for (int row = 1; row <= ScreenModel::FullRows; ++row) {
        screen.moveTo(1, row);
        screen.putBytes("row " + std::to_string(row));
    }
}

const OutputCase outputCases[] = {
    {"text goes right", [](ScreenModel& s) { s.putBytes("ABC"); }, {{1, "ABC"}}, 4, 1},
    {"past column 80 wraps at once",
     [](ScreenModel& s) {
         // A goes in column 79 and B in column 80, which moves the cursor to row 2 at once, so C
         // lands in column 1 and the cursor ends in column 2.
         s.moveTo(79, 1);
         s.putBytes("ABC");
     },
     {{1, std::string(78, ' ') + "AB"}, {2, "C"}},
     2,
     2},
    // A VT100 would hold the cursor on column 80 until the next character;
    // the PC is already on the next row.
    {"the 80th column moves the cursor on at once",
     [](ScreenModel& s) {
         s.moveTo(80, 1);
         s.putBytes("Z");
     },
     {{1, std::string(79, ' ') + "Z"}, {2, ""}},
     1,
     2},
    {"writing the last cell scrolls",
     [](ScreenModel& s) {
         // Moving past the last cell scrolls the screen up one row, so X ends on row 24 and the
         // cursor stands in column 1 of a new blank row 25.
         s.moveTo(80, 25);
         s.putBytes("X");
     },
     {{24, std::string(79, ' ') + "X"}, {25, ""}},
     1,
     25},
    {"LF keeps the column and goes down", [](ScreenModel& s) { s.putBytes("ab\ncd"); }, {{1, "ab"}, {2, "  cd"}}, 5, 2},
    {"LF on row 25 scrolls",
     [](ScreenModel& s) {
         // The LF on row 25 scrolls "row 1" off the screen and keeps column 7, where fillRows left
         // the cursor.
         fillRows(s);
         s.putBytes("\n");
     },
     {{1, "row 2"}, {24, "row 25"}, {25, ""}},
     7,
     25},
    {"CR goes to column 1", [](ScreenModel& s) { s.putBytes("abc\rX"); }, {{1, "Xbc"}}, 2, 1},
    {"BS steps back and erases nothing", [](ScreenModel& s) { s.putBytes("abc\b\bX"); }, {{1, "aXc"}}, 3, 1},
    {"BS stops at column 1", [](ScreenModel& s) { s.putBytes("\b\bX"); }, {{1, "X"}}, 2, 1},
    {"BEL takes no column", [](ScreenModel& s) { s.putBytes("a\ab"); }, {{1, "ab"}}, 3, 1},
    {"other control bytes and tab show as glyphs",
     [](ScreenModel& s) { s.putBytes("\t\x01\x1b"); },
     {{1, "\t\x01\x1b"}},
     4,
     1},
    {"moveTo off the screen is ignored",
     [](ScreenModel& s) {
         // Column 81, row 26 and column 0 are each out of range, so the cursor stays at column 5,
         // row 5 from the first move.
         s.moveTo(5, 5);
         s.moveTo(81, 1);
         s.moveTo(1, 26);
         s.moveTo(0, 3);
     },
     {},
     5,
     5},
    {"clearRestOfRow keeps the cursor",
     [](ScreenModel& s) {
         s.putBytes("abcdef");
         s.moveTo(3, 1);
         // The clear erases "cdef" from column 3 to 80, and the cursor stays in column 3.
         s.clearRestOfRow();
     },
     {{1, "ab"}},
     3,
     1},
    {"clearAll homes the cursor",
     [](ScreenModel& s) {
         fillRows(s);
         s.clearAll();
     },
     {{1, ""}, {25, ""}},
     1,
     1},
};

TEST(ScreenModel, AppliesTheOutputRules) {
    for (const OutputCase& c : outputCases) {
        SCOPED_TRACE(c.name);
        ScreenModel screen;
        c.act(screen);
        // Rows are compared after trimming, so cells blanked by a clear read the same as cells
        // never written.
        for (const RowExpectation& expected : c.rows) EXPECT_EQ(rowTrimmed(screen, expected.row), expected.text);
        EXPECT_EQ(screen.cursorColumn(), c.column);
        EXPECT_EQ(screen.cursorRow(), c.row);
    }
}

TEST(ScreenModel, CountsBellsWithoutShowingThem) {
    ScreenModel screen;
    screen.putBytes("\a\a");
    EXPECT_EQ(screen.bellCount(), 2u);
    EXPECT_EQ(rowTrimmed(screen, 1), "");
}

TEST(ScreenModel, ColourArithmetic) {
    ScreenModel screen;
    screen.setForeground(20);  // 20 AND 15 is 4, with blink.
    screen.setBackground(9);   // 9 AND 7 is 1.
    // The Cell fields run character, foreground, background, blink, so this is a space in colour 4
    // on colour 1 with blink on.
    EXPECT_EQ(screen.blank(), (Cell{' ', 4, 1, true}));
    // A foreground below 16 turns blink off again, so blink follows each setForeground rather than
    // staying set.
    screen.setForeground(15);
    EXPECT_EQ(screen.blank(), (Cell{' ', 15, 1, false}));
}

TEST(ScreenModel, StartsLightGreyOnBlack) {
    ScreenModel screen;
    EXPECT_EQ(screen.cell(1, 1), (Cell{' ', 7, 0, false}));
    EXPECT_EQ(screen.blank(), (Cell{' ', 7, 0, false}));
}

TEST(ScreenModel, WritesAndClearsInTheCurrentColours) {
    ScreenModel screen;
    screen.setBackground(1);
    screen.setForeground(14);
    screen.putBytes("ab");
    screen.setBackground(4);
    screen.clearRestOfRow();
    // Clearing fills columns 3 to 80 with background 4 and the foreground in force, colour 14, so
    // all 80 foregrounds read 'e'; row 2 was never touched and keeps background 0.
    EXPECT_EQ(rowColours(screen, 1), run('e', 80));
    EXPECT_EQ(rowBackgrounds(screen, 1), "11" + run('4', 78));
    EXPECT_EQ(rowBackgrounds(screen, 2), run('0', 80));

    screen.setBackground(2);
    screen.clearAll();
    EXPECT_EQ(rowBackgrounds(screen, 25), run('2', 80));
}

TEST(ScreenModel, ScrolledInRowTakesTheCurrentColours) {
    ScreenModel screen;
    screen.moveTo(1, 25);
    screen.setBackground(3);
    // The row scrolled in at the bottom takes background 3, while row 24, which was row 25 before
    // the scroll, keeps its background 0.
    screen.putBytes("\n");
    EXPECT_EQ(rowBackgrounds(screen, 25), run('3', 80));
    EXPECT_EQ(rowBackgrounds(screen, 24), run('0', 80));
}

}  // namespace
