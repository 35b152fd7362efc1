/*
 * Checks Console against a FakeTerminal. Keys come whole, and the screen is shown only before a
 * wait and only when it changed. Keys typed ahead are taken without showing the screen. Ending the
 * program, whether by runtime error, endProgram or a break, throws ProgramEnded with the status.
 * statusAfter catches that exception and fails the test if the action returns instead. Screen
 * checks read the last screen handed to the fake, with rows and cursor positions counted from 1.
 */
#include "console/Console.hpp"

#include "console/BreakRequest.hpp"
#include "support/FakeTerminal.hpp"
#include "support/ScreenRows.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ConsoleTest : public testing::Test {
protected:
    FakeTerminal terminal;
    Console console{terminal};

    // Runs `act` to the end of the program and returns the exit status.
    int statusAfter(const std::function<void()>& act) {
        try {
            act();
        } catch (const ProgramEnded& end) {
            return end.status;
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }
};

TEST_F(ConsoleTest, ReadKeyGivesAWholeKey) {
    terminal.type({KeyExtended, ScanPgDn});
    terminal.type({KeyEsc});
    EXPECT_EQ(console.readKey(), (ConsoleKey{KeyExtended, ScanPgDn}));
    EXPECT_EQ(console.readKey(), ConsoleKey{KeyEsc});
}

TEST_F(ConsoleTest, AWaitThatBringsNoKeyIsWaitedAgain) {
    // interrupt() makes one wait end with no key; readKey must wait again and return the 'x' that
    // follows, not an empty key.
    terminal.interrupt();
    terminal.type({'x'});
    EXPECT_EQ(console.readKey(), ConsoleKey{'x'});
}

TEST_F(ConsoleTest, ShowsTheScreenOnceBeforeWaitingAndOnlyWhenItChanged) {
    terminal.typeText("ab");
    console.write("hello");
    console.readKey();
    console.readKey();
    // Both keys were typed before the first read, yet the screen is shown once: by the second read
    // nothing has changed since the first show.
    EXPECT_EQ(terminal.shows(), 1);
    EXPECT_EQ(rowTrimmed(terminal.lastShown(), 1), "hello");
}

// Keys typed ahead are taken before the screen is shown: a flood of keys
// costs one paint, of the screen after the last of them.
TEST_F(ConsoleTest, KeysTypedAheadAreTakenBeforeTheScreenIsShown) {
    terminal.typeAhead({'a'});
    terminal.typeAhead({'b'});
    terminal.type({'c'});
    console.write("1");
    EXPECT_EQ(console.readKey(), ConsoleKey{'a'});
    console.write("2");
    EXPECT_EQ(console.readKey(), ConsoleKey{'b'});
    console.write("3");
    EXPECT_EQ(console.readKey(), ConsoleKey{'c'});
    ASSERT_EQ(terminal.shows(), 1);
    EXPECT_EQ(rowTrimmed(terminal.lastShown(), 1), "123");
}

TEST_F(ConsoleTest, ColoursAloneLeaveTheTerminalUntouched) {
    console.setForeground(7);
    console.setBackground(0);
    testing::internal::CaptureStdout();
    // With only colours set there is nothing to show, so the report goes to standard output and
    // the fake is never shown a screen.
    EXPECT_EQ(statusAfter([&] { console.runtimeError(5, {0x0001, 0x0010}); }), 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Runtime error 005 at 0001:0010.\r\n");
    EXPECT_EQ(terminal.shows(), 0);
}

TEST_F(ConsoleTest, EndProgramShowsTheLastScreenThenHandsTheTerminalBack) {
    console.write("bye");
    // A status of 256 + 7 ends with 7: only the low 8 bits survive, as with a process exit status.
    EXPECT_EQ(statusAfter([&] { console.endProgram(256 + 7); }), 7);
    EXPECT_EQ(terminal.shows(), 1);
    EXPECT_EQ(terminal.handBacks, 1);
    EXPECT_EQ(rowTrimmed(terminal.lastShown(), 1), "bye");
}

TEST(RuntimeErrorReport, HasThreeDigitsAndHexLocation) {
    // The code is printed in decimal padded to three digits, and the location as two four-digit
    // upper-case hexadecimal words joined by a colon.
    EXPECT_EQ(runtimeErrorReport(2, {0x0001, 0x0010}), "Runtime error 002 at 0001:0010.\r\n");
    EXPECT_EQ(runtimeErrorReport(255, {0xABCD, 0x00EF}), "Runtime error 255 at ABCD:00EF.\r\n");
}

// caretRow is the row where "^C" should end up. The cursor is expected at column 1 of the row
// below it, because a line break follows "^C".
struct BreakCase {
    const char* name;
    bool pressedWhileWaiting;
    std::function<void(Console&)> act;
    int caretRow;
    const char* caretRowText;
};

// Ctrl+C is acted on at the end of the next write, new line or key read:
// waiting keys are dropped, "^C" and a line break shown, and the status is 255.
TEST_F(ConsoleTest, BreakEndsTheProgramAtTheNextWriteNewLineOrKeyRead) {
    // In the new-line case the break comes after newLine has moved the cursor, so "^C" lands on
    // row 2 and not after "abc".
    const BreakCase cases[] = {
        {"write", false,
         [](Console& c) {
             requestBreak();
             c.write("abc");
         },
         1, "abc^C"},
        {"new line", false,
         [](Console& c) {
             c.write("abc");
             requestBreak();
             c.newLine();
         },
         2, "^C"},
        {"key read while waiting", true,
         [](Console& c) {
             c.write("abc");
             c.readKey();
         },
         1, "abc^C"},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own fake and console, so a break or discarded keys from one case
        // cannot carry into the next.
        FakeTerminal fake;
        Console breakable(fake);
        if (c.pressedWhileWaiting) fake.pressBreak();
        fake.typeText("xyz");
        fake.type({KeyExtended, ScanDown});
        EXPECT_EQ(statusAfter([&] { c.act(breakable); }), 255);
        // Four keys are waiting, the three letters and the extended Down counted as one key, and
        // all four must be discarded when the break is acted on.
        EXPECT_EQ(fake.keysDiscarded, 4);
        EXPECT_EQ(rowTrimmed(fake.lastShown(), c.caretRow), c.caretRowText);
        EXPECT_EQ(fake.lastShown().cursorRow, c.caretRow + 1);
        EXPECT_EQ(fake.lastShown().cursorColumn, 1);
        EXPECT_EQ(fake.handBacks, 1);
    }
}

}  // namespace
