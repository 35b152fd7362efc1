// The Linux view of a named document: the page arithmetic as a table, and
// the view itself on the cell model at a few window sizes, over a fake
// terminal with scripted keys.

#include "viewer/PagerState.hpp"
#include "viewer/runPager.hpp"

#include "support/DocumentChecks.hpp"
#include "support/FakeTerminal.hpp"
#include "support/Keys.hpp"
#include "support/ScreenRows.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace keys;

// Where the page stands after each command, on a document of 99 lines with
// marks before lines 40 and 90, at two heights.
TEST(PagerState, PageArithmeticAtTheWindowsHeight) {
    // The table's cases all use 99 lines with marks 40 and 90. The last page's top is 99 - (rows -
    // 1): 77 at 23 rows, 98 at 2 rows and 41 at 59 rows. The last line then sits on the row before
    // the last, and that last row stays empty.
    KnownLines known{99, true, {40, 90}};
    struct Case {
        const char* name;
        int rows;
        std::int64_t top;
        Command command;
        int mark;
        std::int64_t expected;
    };
    // Worked cases. A top of 69 plus 23 is 92, which clamps to 77. PgUp from 10 gives -13, which
    // clamps to 0. Half a page of 23 rows is 11. Mark 2 gives 90, past the last page, and is not
    // clamped. Only the following PgDn brings it back to 77.
    const Case cases[] = {
        {"PgDn by the rows", 23, 0, Command::PageDown, 0, 23},
        {"PgDn stops at the last page", 23, 69, Command::PageDown, 0, 77},
        {"End: the last line on the row before the last", 23, 0, Command::LastPage, 0, 77},
        {"Down stops at the last page", 23, 77, Command::LineDown, 0, 77},
        {"Up from the last page", 23, 77, Command::LineUp, 0, 76},
        {"PgUp stops at the first", 23, 10, Command::PageUp, 0, 0},
        {"half a page", 23, 0, Command::HalfPageDown, 0, 11},
        {"a mark puts its line above the page", 23, 0, Command::Mark, 1, 40},
        {"a mark past the last page", 23, 0, Command::Mark, 2, 90},
        {"PgDn from past the last page goes back to it", 23, 90, Command::PageDown, 0, 77},
        {"no third mark", 23, 5, Command::Mark, 3, 5},
        {"0 is the first page", 23, 50, Command::Mark, 0, 0},
        {"two rows: PgDn by two", 2, 10, Command::PageDown, 0, 12},
        {"two rows: End", 2, 0, Command::LastPage, 0, 98},
        {"a resize clamps as End would", 59, 60, Command::Resize, 0, 41},
    };
    // Each case starts from a fresh state, so nothing carries over from the case before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagerState state;
        state.rows = c.rows;
        state.columns = 80;
        state.top = c.top;
        // The trailing 0 is the widest line's length, which only the left-and-right test below
        // varies.
        applyCommand(state, c.command, c.mark, known, 0);
        EXPECT_EQ(state.top, c.expected);
    }
}

// The half step is columns / 2, which is 40 at 80 columns. The rightmost left edge is widest -
// columns: 250 - 80 = 170 caps 150 + 40 = 190. A widest line of 80 caps it at 0, and 20 - 40
// clamps to 0.
TEST(PagerState, LeftAndRightByHalfTheWindowWithinTheWidestLine) {
    struct Case {
        const char* name;
        std::int64_t left;
        Command command;
        std::int64_t widest;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"right by half", 0, Command::Right, 300, 40},
        {"right stops where the widest line ends at the edge", 150, Command::Right, 250, 170},
        {"no line wider than the window", 0, Command::Right, 80, 0},
        {"left by half", 100, Command::Left, 0, 60},
        {"left stops at column 1", 20, Command::Left, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagerState state;
        state.rows = 23;
        state.columns = 80;
        state.left = c.left;
        // No marks are given here, since only the left edge is under test.
        applyCommand(state, c.command, 0, KnownLines{99, true, {}}, c.widest);
        EXPECT_EQ(state.left, c.expected);
    }
}

// Each test gets its own temporary directory, which the documents are written into.
class PagerTest : public testing::Test {
protected:
    TempDirectory directory;

    // Runs the view on `bytes` in a window `rows` by `columns` with `keys`,
    // then q; the exit status.
    int view(const std::string& bytes, FakeTerminal& terminal) {
        // The file is written before the directory change so that the pager can open it by its
        // bare name.
        directory.write("notes.txt", bytes);
        // The directory change lasts only for this call, as the scope object ends when view
        // returns.
        CurrentDirectory inside(directory.path());
        // The q goes in after the keys each test has already queued, so it is the last key read
        // and ends the run.
        terminal.typeText("q");
        // The Canvas face is what these tests read back as cell grids from terminal.screens.
        Console console(terminal, Console::Face::Canvas);
        try {
            // The pager ends only by throwing ProgramEnded. Its status is the value returned, and
            // -1 shows it came back without one.
            runPager(console, PagerOptions{"notes.txt", false, false});
        } catch (const ProgramEnded& end) {
            return end.status;
        }
        return -1;
    }
};

// Each stored line on its own row, whole as far as the window reaches: a
// long line, an 80-character line, a line of control bytes and tabs; none
// moves another.
TEST_F(PagerTest, OneStoredLineOneRowInAnyWindow) {
    // The first stored line does not take a row: the expected row 1 is "first". That leaves five
    // shown lines after it.
    std::string document = "~F7~\nfirst\n" + std::string(300, 'L') + "\n" + std::string(80, 'e') +
                           "\nbell\a back\b feed\x0b tab\tend\nlast\n";
    struct Case {
        int rows;
        int columns;
        std::vector<std::string> rows_;
    };
    // Lines wider than the window keep columns - 1 of their characters and end in '>'. Control
    // bytes show as other characters, and the tab turns into spaces. At 3 rows only two page rows
    // exist, so only two are checked.
    const Case cases[] = {
        {24,
         80,
         {"first", std::string(79, 'L') + ">", std::string(80, 'e'),
          "bell\xe2\x80\xa2 back\xe2\x97\x98 feed\xe2\x99\x82 tab   end", "last", ""}},
        {3, 20, {"first", std::string(19, 'L') + ">"}},
        {60,
         200,
         {"first", std::string(199, 'L') + ">", std::string(80, 'e'),
          "bell\xe2\x80\xa2 back\xe2\x97\x98 feed\xe2\x99\x82 tab   end", "last", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
        FakeTerminal terminal(c.rows, c.columns);
        EXPECT_EQ(view(document, terminal), 0);
        // Only the first screen is checked, the one drawn before q.
        const CellGrid& page = terminal.screens.front();
        ASSERT_EQ(page.rows(), c.rows);
        ASSERT_EQ(page.columns(), c.columns);
        for (std::size_t row = 0; row < c.rows_.size(); ++row) {
            EXPECT_EQ(rowUtf8(page, static_cast<int>(row) + 1), c.rows_[row]) << "row " << row + 1;
        }
        std::string status = rowUtf8(page, c.rows);
        // The range ends at the smaller of the page rows and the five lines. That gives "1-5" at
        // 24 and 60 rows, and "1-2" at 3 rows.
        EXPECT_NE(status.find("1-" + std::to_string(std::min(c.rows - 1, 5))), std::string::npos) << status;
        // Every cell of the status row has background '1', across the full width of each window.
        EXPECT_EQ(rowBackgrounds(page, c.rows), std::string(static_cast<std::size_t>(c.columns), '1'));
        EXPECT_FALSE(terminal.leftLastScreen) << "q leaves the view's screen behind";
    }
}

TEST_F(PagerTest, TheStatusRowSaysTheNameWhereTheViewIsAndTheKeys) {
    FakeTerminal terminal(24, 80);
    terminal.type(PgDn);
    EXPECT_EQ(view(numberedDocument(219), terminal), 0);
    std::string status = rowUtf8(terminal.screens[1], 24);
    EXPECT_NE(status.find("notes.txt"), std::string::npos) << status;
    EXPECT_NE(status.find("lines 24-46 of 219 (21%)"), std::string::npos) << status;
    EXPECT_NE(status.find("q quit"), std::string::npos) << status;
    EXPECT_NE(status.find("h help"), std::string::npos) << status;
}

// Big numbers in groups of three, at either end of the document.
TEST_F(PagerTest, TheStatusRowGroupsTheDigitsOfBigNumbers) {
    FakeTerminal terminal(24, 80);
    terminal.type(End);
    EXPECT_EQ(view(numberedDocument(12345), terminal), 0);
    // The first screen comes before the document is read whole.
    std::string read = rowUtf8(terminal.screens[terminal.screens.size() - 2], 24);
    // 23 * 100 / 12345 is under 1, so this shows 0%.
    EXPECT_NE(read.find("lines 1-23 of 12,345 (0%)"), std::string::npos) << read;
    std::string last = rowUtf8(terminal.screens.back(), 24);
    // End leaves 22 lines on the 23 page rows: 12,345 - 22 + 1 = 12,324.
    EXPECT_NE(last.find("lines 12,324-12,345 of 12,345 (100%)"), std::string::npos) << last;
}

// A resize lays the page out again at once, keeping the top line.
TEST_F(PagerTest, AResizeKeepsTheTopLine) {
    FakeTerminal terminal(24, 80);
    terminal.type(PgDn);
    terminal.resize(10, 40);
    terminal.resize(60, 200);
    EXPECT_EQ(view(numberedDocument(99), terminal), 0);
    // The four screens are the first page, the page after PgDn and one after each resize. q adds
    // none.
    ASSERT_EQ(terminal.screens.size(), 4u);
    EXPECT_EQ(rowUtf8(terminal.screens[1], 1), "line 24");
    EXPECT_EQ(terminal.screens[2].rows(), 10);
    EXPECT_EQ(rowUtf8(terminal.screens[2], 1), "line 24");
    EXPECT_EQ(rowUtf8(terminal.screens[2], 9), "line 32");
    EXPECT_EQ(terminal.screens[3].columns(), 200);
    EXPECT_EQ(rowUtf8(terminal.screens[3], 1), "line 24");
}

// A big document is read on between keys; a resize meanwhile is laid out
// at once, not when the reading is done.
TEST_F(PagerTest, AResizeWhileTheDocumentIsReadOn) {
    std::string document;
    for (int line = 1; line <= 250'000; ++line) document += "line " + std::to_string(line) + " of a long document\n";
    FakeTerminal terminal(24, 80);
    // The key and the resize are queued ahead, so both are in before the first page is drawn.
    terminal.typeAhead(Down);
    terminal.resizeAhead(30, 100);
    EXPECT_EQ(view(document, terminal), 0);
    const CellGrid& first = terminal.screens.front();
    ASSERT_EQ(first.rows(), 30);
    EXPECT_EQ(rowUtf8(first, 1), "line 2 of a long document");
    std::string status = rowUtf8(first, 30);
    EXPECT_NE(status.find("lines 2-30 of "), std::string::npos) << status;
    EXPECT_NE(status.find("+"), std::string::npos) << "the document was read whole first: " << status;
}

// The help page shows in the view; any key goes back where the view was.
TEST_F(PagerTest, HelpAndBack) {
    FakeTerminal terminal(24, 80);
    terminal.type(PgDn);
    terminal.type(character('h'));
    terminal.type(Down);
    EXPECT_EQ(view(numberedDocument(99), terminal), 0);
    // The screens are the first page, the page after PgDn, the help page, and the page it goes
    // back to.
    ASSERT_EQ(terminal.screens.size(), 4u);
    EXPECT_EQ(rowUtf8(terminal.screens[2], 1).substr(0, 15), "Velor: the keys");
    EXPECT_NE(rowUtf8(terminal.screens[2], 24).find("any key goes back"), std::string::npos);
    EXPECT_EQ(rowUtf8(terminal.screens[3], 1), "line 24");
}

// A key that means nothing says so, until the next key.
TEST_F(PagerTest, AKeyThatDoesNothingSaysSo) {
    FakeTerminal terminal(24, 80);
    terminal.type(character('Z'));
    terminal.type(Down);
    EXPECT_EQ(view(numberedDocument(99), terminal), 0);
    EXPECT_NE(rowUtf8(terminal.screens[1], 24).find("h shows the keys"), std::string::npos);
    // The message is gone from the screen after Down, one key later.
    EXPECT_EQ(rowUtf8(terminal.screens[2], 24).find("h shows the keys"), std::string::npos);
}

TEST_F(PagerTest, EscQuitsAsQDoes) {
    FakeTerminal terminal(24, 80);
    terminal.type(Esc);
    EXPECT_EQ(view(numberedDocument(5), terminal), 0);
    // Esc hands the terminal back once and leaves no screen of the view behind, which is what q
    // does.
    EXPECT_EQ(terminal.handBacks, 1);
    EXPECT_FALSE(terminal.leftLastScreen);
}

// The prompt's editing: typing, moving, deleting, clearing, recalling.
TEST(Prompt, Editing) {
    // The newest entry is the last one, so the first Up recalls "newer".
    std::vector<std::u32string> history = {U"older", U"newer"};
    struct Case {
        const char* name;
        std::vector<ConsoleKey> keys;
        std::u32string text;
        std::size_t cursor;
        PromptAction last;
    };
    // Backspace cancels only on empty text. Ctrl+U is 21 and Ctrl+C is 3. Esc and Ctrl+C cancel
    // but keep the typed text. A recalled entry puts the cursor at its end, 5.
    const Case cases[] = {
        {"typing", {character('a'), character('b')}, U"ab", 2, PromptAction::Edit},
        {"a character beyond code page 437",
         {ConsoleKey{KeyExtended, ScanOtherCharacter, U'\u20ac'}},
         U"\u20ac",
         1,
         PromptAction::Edit},
        {"a character of code page 437", {ConsoleKey{130}}, U"\u00e9", 1, PromptAction::Edit},
        {"Left, then typing inserts",
         {character('a'), character('c'), Left, character('b')},
         U"abc",
         2,
         PromptAction::Edit},
        {"Backspace", {character('a'), character('b'), ConsoleKey{KeyBackspace}}, U"a", 1, PromptAction::Edit},
        {"Backspace on nothing cancels", {ConsoleKey{KeyBackspace}}, U"", 0, PromptAction::Cancel},
        {"Ctrl+U clears", {character('a'), ConsoleKey{21}}, U"", 0, PromptAction::Edit},
        {"Home and Delete",
         {character('a'), character('b'), Home, ConsoleKey{KeyExtended, ScanDelete}},
         U"b",
         0,
         PromptAction::Edit},
        {"Up recalls the newest, then the older", {Up, Up}, U"older", 5, PromptAction::Edit},
        {"Down comes back", {Up, Up, Down}, U"newer", 5, PromptAction::Edit},
        {"Enter searches", {character('x'), ConsoleKey{KeyEnter}}, U"x", 1, PromptAction::Search},
        {"Esc cancels", {character('x'), Esc}, U"x", 1, PromptAction::Cancel},
        {"Ctrl+C cancels", {character('x'), ConsoleKey{3}}, U"x", 1, PromptAction::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prompt prompt;
        prompt.open = true;
        // Starting at Edit gives every case a defined result even before any key.
        PromptAction last = PromptAction::Edit;
        for (ConsoleKey key : c.keys) last = applyPromptKey(prompt, key, history);
        EXPECT_EQ(prompt.text, c.text);
        EXPECT_EQ(prompt.cursor, c.cursor);
        EXPECT_EQ(last, c.last);
    }
}

// Where /, ?, n and N put the view, on 30 lines where lines 5, 12 and 28 say
// "needle", in windows of 11 rows and of 4.
TEST_F(PagerTest, WhereSearchesPutTheView) {
    std::string document = "~F7~\n";
    for (int line = 1; line <= 30; ++line) {
        // The leading line comes first and is not counted as one of the 30 lines.
        document += (line == 5 || line == 12 || line == 28 ? "a needle, " : "line ") + std::to_string(line) + "\n";
    }
    struct Case {
        const char* name;
        int rows;
        std::string keys;
        std::string topRow;
        std::string message;
    };
    const Case cases[] = {
        {"the first match below the top line", 11, "/needle\r", "a needle, 5", ""},
        {"n: the next", 11, "/needle\rn", "a needle, 12", ""},
        {"the last page shows a match there without going past it", 11, "/needle\rnn", "line 22", ""},
        {"N: the one before", 11, "/needle\rnnN", "a needle, 12", ""},
        {"nothing more: the view stays and says so", 11, "/needle\rnnn", "line 22", "Pattern not found: needle"},
        {"? searches back from the top line", 11, "G?needle\r", "a needle, 12", ""},
        {"a smaller window", 4, "/needle\rnn", "a needle, 28", ""},
        {"Esc at the prompt cancels", 11, "/needle\x1bj", "line 2", ""},
        {"a pattern nowhere", 11, "/zebra\r", "line 1", "Pattern not found: zebra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTerminal terminal(c.rows, 60);
        terminal.typeText(c.keys.c_str());
        EXPECT_EQ(view(document, terminal), 0);
        // Only the last screen is checked, the one that stands when q arrives.
        const CellGrid& last = terminal.screens[terminal.screens.size() - 1];
        EXPECT_EQ(rowUtf8(last, 1), c.topRow);
        std::string status = rowUtf8(last, c.rows);
        EXPECT_NE(status.find(c.message), std::string::npos) << status;
    }
}

// The status row says the pattern after where the view stands, while it
// stands: the empty pattern takes it away.
TEST_F(PagerTest, TheStatusRowSaysThePattern) {
    FakeTerminal terminal(11, 80);
    terminal.typeText("/needle\r?needle\r/\r");
    std::string document = "~F7~\n";
    for (int line = 1; line <= 30; ++line) document += (line == 5 ? "a needle" : "line") + std::string("\n");
    EXPECT_EQ(view(document, terminal), 0);
    // The status rows between the prompts: before, after each search, and after the empty pattern.
    std::vector<std::string> statuses;
    // Screens while the prompt is open are skipped, because their bottom row lacks "lines ".
    for (const CellGrid& screen : terminal.screens) {
        std::string status = rowUtf8(screen, 11);
        if (status.find("lines ") != std::string::npos) statuses.push_back(status);
    }
    // The four statuses are the one before the searches, one after each search, and one after the
    // empty pattern.
    ASSERT_EQ(statuses.size(), 4u);
    EXPECT_NE(statuses[1].find("lines 5-14 of 30 (46%)  /needle"), std::string::npos) << statuses[1];
    EXPECT_NE(statuses[2].find("lines 5-14 of 30 (46%)  ?needle"), std::string::npos) << statuses[2];
    // The empty pattern leaves the view where it was and only drops the pattern from the status.
    EXPECT_NE(statuses[3].find("lines 5-14 of 30 (46%)"), std::string::npos) << statuses[3];
    EXPECT_EQ(statuses[3].find("needle"), std::string::npos) << statuses[3];
}

// Every match on the page shows in reverse video; the empty pattern turns it off.
TEST_F(PagerTest, MatchesShowInReverseVideo) {
    FakeTerminal terminal(10, 40);
    terminal.typeText("/an\r/\r");
    EXPECT_EQ(view("~F7~\nfirst\nbanana and an\n", terminal), 0);
    // The screen before the last is the one drawn before the empty pattern was entered.
    const CellGrid& found = terminal.screens[terminal.screens.size() - 2];
    std::string reversed;
    // Row 2 holds "banana and an", because "first" takes row 1.
    for (int column = 1; column <= 13; ++column) reversed += found.at(column, 2).attributes & Reverse ? 'R' : '.';
    // The matches are columns 2-3, 4-5, 8-9 and 12-13. "anan" holds two matches side by side, and
    // the "an" of "and" matches too.
    EXPECT_EQ(reversed, ".RRRR..RR..RR");
    const CellGrid& off = terminal.screens.back();
    EXPECT_EQ(off.at(2, 2).attributes & Reverse, 0);
}

}  // namespace
