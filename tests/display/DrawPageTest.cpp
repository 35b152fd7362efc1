/*
 * Checks drawPage, which writes 24 document slots from a starting index and then a status line on
 * row 25. It writes through a Console on a FakeTerminal, and the checks read the Console's
 * ScreenModel. Each style colours a line in runs, set either by column or by the line's first full
 * stop or comma. Lines are written as bytes, so control bytes and an 80-character line follow the
 * console's wrap and scroll rules. The documents are built in memory by documentOf and
 * numberedSlots.
 */
#include "display/drawPage.hpp"

#include "support/FakeTerminal.hpp"
#include "support/ScreenRows.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Slot {
    LineStyle style;
    std::string text;
};

// A document whose slots 1, 2, ... hold `slots`, as the loader would leave it.
std::unique_ptr<Document> documentOf(const std::vector<Slot>& slots) {
    auto document = std::make_unique<Document>();
    for (const Slot& slot : slots) {
        // Each slot goes in at endIndex, which then moves on, so slots follow one another from
        // wherever a new Document's endIndex starts.
        LineText& line = document->lines[document->endIndex];
        line.length = static_cast<std::uint8_t>(slot.text.size());
        std::copy(slot.text.begin(), slot.text.end(), line.bytes.begin());
        document->styles[document->endIndex] = slot.style;
        ++document->endIndex;
    }
    return document;
}

// Slots "line 1" to "line <count>" in light grey.
std::unique_ptr<Document> numberedSlots(int count) {
    std::vector<Slot> slots;
    for (int i = 1; i <= count; ++i) slots.push_back({7, "line " + std::to_string(i)});
    return documentOf(slots);
}

std::string numbered(int from, int to) {
    std::string text;
    // Only the last digit of each number is kept, so numbered(1, 70) is exactly 70 characters long
    // with no separators in it.
    for (int i = from; i <= to; ++i) text += std::to_string(i % 10);
    return text;
}

class DrawPageTest : public testing::Test {
protected:
    FakeTerminal terminal;
    // The Console writes to the fake terminal and keeps the ScreenModel that screen() exposes to
    // the checks.
    Console console{terminal};
    const ScreenModel& screen() const { return console.screen(); }
};

struct StyleCase {
    const char* name;
    Slot slot;
    std::string colours;  // One hex digit per character of the line.
};

const std::string seventy = numbered(1, 70);

// A chart line runs 34 columns in 4, 13 in 1, 5 in 14, 13 in 2 and 5 in 1, so a 40-character line
// ends 6 columns into the second run. A leading '^' or '_' turns the whole line colour 5.
// Description lines switch from 4 to 9 at column 16, and distribution lines from 2 to 4 at column
// 45.
const StyleCase styleCases[] = {
    {"plain colour", {14, "hello"}, "eeeee"},
    {"colour 0 is black", {0, "dark"}, "0000"},
    {"a style of 20 or more is AND 15", {20, "blink"}, "44444"},
    {"chart: five runs", {StyleChart, seventy}, run('4', 34) + run('1', 13) + run('e', 5) + run('2', 13) + run('1', 5)},
    {"chart: a short line uses the first runs", {StyleChart, numbered(1, 40)}, run('4', 34) + run('1', 6)},
    {"chart: ^ makes a magenta heading", {StyleChart, "^" + seventy}, run('5', 71)},
    {"chart: _ makes a magenta rule", {StyleChart, "____"}, "5555"},
    {"chart: ^ further in is no heading", {StyleChart, "ab^" + numbered(1, 40)}, run('4', 34) + run('1', 9)},
    {"description", {StyleDes, numbered(1, 20)}, run('4', 15) + run('9', 5)},
    {"description: short lines are red", {StyleDes, "name"}, "4444"},
    {"distribution", {StyleDis, numbered(1, 50)}, run('2', 44) + run('4', 6)},
    {"one: white to the first full stop", {StyleOne, "ab.cd,ef"}, "fff88888"},
    {"one: white to the first comma", {StyleOne, "ab,cd.ef"}, "fff88888"},
    {"one: no separator is all dark grey", {StyleOne, "abc def"}, "8888888"},
    {"one: a leading separator alone is white", {StyleOne, ",abc"}, "f888"},
};

TEST_F(DrawPageTest, DrawsEachStyleInItsRuns) {
    for (const StyleCase& c : styleCases) {
        SCOPED_TRACE(c.name);
        auto document = documentOf({c.slot});
        // Every case draws onto the same console, so the trimmed row 1 matching the new slot shows
        // that the page overwrote a longer line left from an earlier case.
        drawPage(console, *document, 0);
        EXPECT_EQ(rowTrimmed(screen(), 1), c.slot.text);
        EXPECT_EQ(rowColours(screen(), 1).substr(0, c.colours.size()), c.colours);
        // Styles of 20 and up blink and draw in the style AND 15, so style 20 is colour 4 with
        // blink.
        bool blinking = c.slot.style >= 20;
        EXPECT_EQ(screen().cell(1, 1).blink(), blinking);
    }
}

TEST_F(DrawPageTest, SplitPositionIsTheFirstStopOrComma) {
    // The result is the 1-based column of the first '.' or ',', or 0 when neither occurs; the last
    // case finds a stop in column 80.
    EXPECT_EQ(splitPosition(""), 0);
    EXPECT_EQ(splitPosition("abc"), 0);
    EXPECT_EQ(splitPosition("a.b,c"), 2);
    EXPECT_EQ(splitPosition("a,b.c"), 2);
    EXPECT_EQ(splitPosition(std::string(79, 'x') + "."), 80);
}

TEST_F(DrawPageTest, EmptyLinesOfAnyStyleAreBlankRows) {
    auto document = documentOf({{StyleChart, ""}, {StyleDes, ""}, {StyleOne, ""}, {StyleDis, ""}, {15, ""}});
    // Five rows are filled with '#' first, so an empty slot must clear its row rather than leave
    // it untouched.
    console.write(std::string(80 * 5, '#'));
    drawPage(console, *document, 0);
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(rowTrimmed(screen(), row), "") << row;
}

TEST_F(DrawPageTest, DrawsTwentyFourSlotsThenTheStatusLine) {
    auto document = numberedSlots(40);
    drawPage(console, *document, 10);
    EXPECT_EQ(rowTrimmed(screen(), 1), "line 11");
    EXPECT_EQ(rowTrimmed(screen(), 24), "line 34");
    EXPECT_EQ(rowText(screen(), 25).substr(0, 79), statusText);
    EXPECT_EQ(rowColours(screen(), 25).substr(0, 79), run('7', 79));
    // The status text is 79 columns in colour 7 on background 1, and column 80 keeps background 0;
    // writing it stops before column 80, so it neither wraps nor scrolls.
    EXPECT_EQ(rowBackgrounds(screen(), 25), run('1', 79) + "0");
    EXPECT_EQ(statusText.size(), 79u);
    // The page leaves light grey on black in force and the cursor in column 80.
    EXPECT_EQ(screen().blank(), (Cell{' ', 7, 0, false}));
    EXPECT_EQ(screen().cursorColumn(), 80);
    EXPECT_EQ(screen().cursorRow(), 25);
}

TEST_F(DrawPageTest, SlotsAfterTheDocumentAreBlank) {
    auto document = documentOf({{7, "only line"}});
    console.write(std::string(80 * 24, '#'));
    drawPage(console, *document, 0);
    EXPECT_EQ(rowTrimmed(screen(), 1), "only line");
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(rowTrimmed(screen(), row), "") << row;
}

TEST_F(DrawPageTest, RowsTakeTheBackgroundInForceAndTheStatusLineLeavesBlack) {
    auto document = documentOf({{14, "first"}});
    console.setBackground(3);
    console.clearAll();
    drawPage(console, *document, 0);
    // The first page takes the background 3 in force on every slot row, but the status line leaves
    // background 0 in force, so the second page draws row 1 on 0.
    EXPECT_EQ(rowBackgrounds(screen(), 1), run('3', 80));
    EXPECT_EQ(rowBackgrounds(screen(), 24), run('3', 80));
    drawPage(console, *document, 0);
    EXPECT_EQ(rowBackgrounds(screen(), 1), run('0', 80));
    // Column 80 of the status row keeps the blank of the first clear.
    EXPECT_EQ(screen().cell(80, 25).background, 3);
}

// An 80-character line wraps at once: a blank row follows it, and the page,
// one row too long, scrolls its first row off the screen.
TEST_F(DrawPageTest, AnEightyCharacterLineScrollsThePage) {
    std::vector<Slot> slots{{7, std::string(80, 'A')}};
    for (int i = 2; i <= 24; ++i) slots.push_back({7, "line " + std::to_string(i)});
    auto document = documentOf(slots);
    drawPage(console, *document, 0);
    // Row 1 holds the blank row that followed the 80 A's. That row plus 23 more lines and the
    // status line would need 26 rows, so the row of A's scrolled off.
    EXPECT_EQ(rowTrimmed(screen(), 1), "");
    EXPECT_EQ(rowTrimmed(screen(), 2), "line 2");
    EXPECT_EQ(rowTrimmed(screen(), 24), "line 24");
    EXPECT_EQ(rowText(screen(), 25).substr(0, 79), statusText);
}

TEST_F(DrawPageTest, ControlBytesActByTheConsoleRules) {
    auto document = documentOf({{7, "first"}, {7, "ab\ncd"}, {7, "abc\bX"}, {7, "be\all"}});
    // Rows 2 and 3 are filled with Y and Z before the page is drawn, so the checks can see which
    // cells the page writes over and which it leaves alone.
    console.write("\r\nYYYYYYYY\r\nZZZZZZZZ");
    drawPage(console, *document, 0);
    // LF: the rest goes one row down in the same column; neither row is cleared
    // left of where the text stands on it. The page, one row longer, scrolls
    // its first row off the screen.
    EXPECT_EQ(rowTrimmed(screen(), 1), "abYYYYYY");
    EXPECT_EQ(rowTrimmed(screen(), 2), "ZZcd");
    EXPECT_EQ(rowTrimmed(screen(), 3), "abX");
    EXPECT_EQ(rowTrimmed(screen(), 4), "bell");
    // The BEL in "be\all" takes no cell, so the row reads "bell" and the model counts one bell.
    EXPECT_EQ(screen().bellCount(), 1u);
}

TEST_F(DrawPageTest, RowsPastTheLastSlotAreBlank) {
    auto document = numberedSlots(499);
    // Starting at index 490, the 499th slot lands on row 9; rows 10 to 24 lie past the last slot
    // and are drawn blank.
    drawPage(console, *document, 490);
    EXPECT_EQ(rowTrimmed(screen(), 9), "line 499");
    for (int row = 10; row <= 24; ++row) EXPECT_EQ(rowTrimmed(screen(), row), "") << row;
}

}  // namespace
