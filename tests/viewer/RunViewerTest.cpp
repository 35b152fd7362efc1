/*
 * These tests drive runViewer on a fake terminal and check the grids it shows: an 80-by-25 page, a
 * small window, a resize, Esc, Break and a missing document. The fixture writes the document into
 * a temporary directory and makes it the current directory. runToEnd then catches the ProgramEnded
 * that ends the viewer and returns its status, or -1 when the viewer returns. Page tests count the
 * grids shown and read rows through the row helpers, so a key that changes nothing must add no
 * grid.
 */
#include "viewer/runViewer.hpp"

#include "display/drawPage.hpp"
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

class RunViewerTest : public testing::Test {
protected:
    TempDirectory directory;
    // Members are built in declaration order, so the directory exists before the change into it
    // and the terminal exists before the console that wraps it.
    CurrentDirectory inside{directory.path()};
    FakeTerminal terminal;
    Console console{terminal};

    int runToEnd() {
        try {
            runViewer(console);
        } catch (const ProgramEnded& end) {
            return end.status;
        }
        return -1;
    }
};

TEST_F(RunViewerTest, ShowsTheFirstPageAndSaysGoodbyeOnEsc) {
    directory.write("zun1995.dat", numberedDocument(99));
    terminal.type(Esc);
    EXPECT_EQ(runToEnd(), 0);
    // The two grids shown are the first page and the farewell.
    ASSERT_EQ(terminal.shows(), 2);

    const CellGrid& page = terminal.screens[0];
    EXPECT_EQ(rowTrimmed(page, 1), "line 1");
    EXPECT_EQ(rowTrimmed(page, 24), "line 24");
    // The page's last row holds the status text; only its first 79 characters are compared.
    EXPECT_EQ(rowText(page, 25).substr(0, 79), statusText);

    const CellGrid& farewell = terminal.lastShown();
    EXPECT_EQ(rowTrimmed(farewell, 1), "Thanks for using Velor.exe");
    EXPECT_EQ(rowTrimmed(farewell, 2), "For more info about Velor, mail:");
    EXPECT_EQ(rowTrimmed(farewell, 3), "");
    EXPECT_EQ(rowTrimmed(farewell, 4), "The Velor team  --->  velor@example.org");
    EXPECT_EQ(rowTrimmed(farewell, 5), "");
    EXPECT_EQ(rowColours(farewell, 1), run('7', 80));
    EXPECT_EQ(rowBackgrounds(farewell, 25), run('0', 80));
    EXPECT_EQ(farewell.cursorColumn, 1);
    // The cursor is left at column 1 of row 6, just under the five farewell rows.
    EXPECT_EQ(farewell.cursorRow, 6);
    EXPECT_EQ(terminal.handBacks, 1);
}

TEST_F(RunViewerTest, KeysThatLeaveTheViewDrawNothing) {
    directory.write("zun1995.dat", numberedDocument(99, {10}));
    for (ConsoleKey key :
         {Up, PgUp, Home, ConsoleKey{'0'}, ConsoleKey{'2'}, ConsoleKey{'x'}, ConsoleKey{KeyExtended, ScanLeft}}) {
        terminal.type(key);
    }
    terminal.type(End);
    // On the last page Down, PgDn and End cannot move either.
    for (ConsoleKey key : {Down, PgDn, End}) terminal.type(key);
    terminal.type(Esc);
    EXPECT_EQ(runToEnd(), 0);
    // The first page, the last page and the farewell; nothing for the other keys.
    ASSERT_EQ(terminal.shows(), 3);
    EXPECT_EQ(rowTrimmed(terminal.screens[1], 23), "line 99");
    EXPECT_EQ(rowTrimmed(terminal.screens[1], 24), "");
}

TEST_F(RunViewerTest, PagesAndMarksMoveTheView) {
    // The mark stands before line 40, so its digit puts line 40 just above the page.
    directory.write("zun1995.dat", numberedDocument(99, {40, 90}));
    for (ConsoleKey key : {PgDn, ConsoleKey{'1'}, ConsoleKey{'2'}, Down, PgDn, Up, ConsoleKey{'0'}}) terminal.type(key);
    terminal.type(Esc);
    EXPECT_EQ(runToEnd(), 0);
    // The eight grids are the first page, one for each of the seven keys except the idle Down, and
    // the farewell.
    ASSERT_EQ(terminal.shows(), 8);
    EXPECT_EQ(rowTrimmed(terminal.screens[1], 1), "line 25");
    EXPECT_EQ(rowTrimmed(terminal.screens[2], 1), "line 41");
    EXPECT_EQ(rowTrimmed(terminal.screens[3], 1), "line 91");  // Down then did nothing.
    EXPECT_EQ(rowTrimmed(terminal.screens[3], 9), "line 99");
    EXPECT_EQ(rowTrimmed(terminal.screens[3], 10), "");
    EXPECT_EQ(rowTrimmed(terminal.screens[4], 1), "line 77");
    EXPECT_EQ(rowTrimmed(terminal.screens[5], 1), "line 76");
    EXPECT_EQ(rowTrimmed(terminal.screens[6], 1), "line 1");
}

// In a window smaller than the PC's screen, the page has the window's rows
// less one, the key help stays on the last row, the keys move by the page,
// and a narrow window shows the left columns until Right moves across.
TEST(RunViewerInASmallWindow, ThePageIsTheWindow) {
    TempDirectory directory;
    CurrentDirectory inside{directory.path()};
    directory.write("zun1995.dat", numberedDocument(99));
    struct Case {
        const char* name;
        int rows;
        int columns;
        std::vector<ConsoleKey> keys;
        int keyHelpRow;
        std::string topRow;
        std::string keyHelp;
    };
    const Case cases[] = {
        {"80 x 24: 23 rows", 24, 80, {PgDn}, 24, "line 24", std::string(statusText)},
        {"80 x 24: End leaves one empty row", 24, 80, {End}, 24, "line 78", std::string(statusText)},
        {"20 x 3: two rows", 3, 20, {PgDn, PgDn}, 3, "line 5", std::string(statusText.substr(0, 20))},
        {"60 x 20: Right shows columns 21 to 80", 20, 60, {Right}, 20, "", std::string(statusText.substr(20))},
        {"200 x 60: the PC's screen at the top left", 60, 200, {PgDn}, 25, "line 25", std::string(statusText)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTerminal terminal(c.rows, c.columns);
        Console console{terminal};
        for (ConsoleKey key : c.keys) terminal.type(key);
        terminal.type(Esc);
        try {
            runViewer(console);
        } catch (const ProgramEnded&) {}
        // The grid before the last is the page itself, since the last is the farewell after Esc.
        const CellGrid& page = terminal.screens[terminal.screens.size() - 2];
        EXPECT_EQ(rowTrimmed(page, 1), c.topRow);
        EXPECT_EQ(rowTrimmed(page, c.keyHelpRow), c.keyHelp);
        // The page is never wider than 80 columns.
        EXPECT_EQ(page.columns(), std::min(c.columns, 80));
        if (c.keyHelpRow == c.rows - 1) continue;
        EXPECT_EQ(page.rows(), std::min(c.rows, 25));
    }
}

TEST_F(RunViewerTest, AResizeLaysThePageOutAgain) {
    directory.write("zun1995.dat", numberedDocument(99));
    terminal.type(PgDn);
    terminal.resize(10, 80);
    terminal.type(PgDn);
    terminal.resize(25, 80);
    terminal.type(Esc);
    EXPECT_EQ(runToEnd(), 0);
    const CellGrid& small = terminal.screens[2];
    EXPECT_EQ(small.rows(), 10);
    EXPECT_EQ(rowTrimmed(small, 1), "line 25");
    EXPECT_EQ(rowTrimmed(small, 9), "line 33");
    EXPECT_EQ(rowText(small, 10).substr(0, 79), statusText);
    EXPECT_EQ(rowTrimmed(terminal.screens[3], 1), "line 34");  // PgDn moved by nine rows.
    EXPECT_EQ(rowTrimmed(terminal.screens[4], 24), "line 57");
}

TEST_F(RunViewerTest, MissingDocumentEndsBeforeAnythingIsDrawn) {
    // With no document written, the viewer writes its error to standard output and never shows a
    // grid.
    testing::internal::CaptureStdout();
    EXPECT_EQ(runToEnd(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Runtime error 002 at 0001:0010.\r\n");
    EXPECT_EQ(terminal.shows(), 0);
}

TEST_F(RunViewerTest, BreakWhileViewingEndsWith255) {
    directory.write("zun1995.dat", numberedDocument(99));
    terminal.type(PgDn);
    terminal.pressBreak();
    terminal.type(PgDn);
    EXPECT_EQ(runToEnd(), 255);
    // Only the PgDn after Break is discarded.
    EXPECT_EQ(terminal.keysDiscarded, 1);
    // "^C" starts in column 80 of row 25, behind the status line, and wraps.
    EXPECT_EQ(rowText(terminal.lastShown(), 23), std::string(statusText) + "^");
    EXPECT_EQ(rowTrimmed(terminal.lastShown(), 24), "C");
}

}  // namespace
