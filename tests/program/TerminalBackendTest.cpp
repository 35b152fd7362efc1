// The curses backend on a real pseudo-terminal: colours and glyphs cell by
// cell, keys as terminals send them, the break key and signals, and the
// terminal handed back as it was.

#include "program/PtySession.hpp"

#include "display/drawPage.hpp"

#include "support/DocumentChecks.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string statusLine(statusText);

class TerminalBackendTest : public testing::Test {
protected:
    TempDirectory directory;

    PtyOptions options(const std::string& term = "xterm-256color", const std::string& locale = "C.UTF-8") const {
        PtyOptions options;
        options.directory = directory.path();
        options.term = term;
        options.locale = locale;
        return options;
    }
};

// "~F14~ Ab", a chart line and bytes of code page 437.
const std::string glyphDocument = "~F14~\r\nAb\r\n~CHARTBEGIN~\r\n" + std::string(34, 'r') +
                                  "bbbbbbbbbbbbbyyyyy\r\n~F7~\r\n"
                                  "\xc9\xcd\xbb \x01 \x09 \x1b \x7f \x82 \xe1\r\n";

// The same screen on every kind of terminal Velor is meant for: the colours
// as each can show them, the glyphs, a move, and the farewell.
TEST_F(TerminalBackendTest, TheSameScreenOnEachKindOfTerminal) {
    enum Colours { Sixteen, Eight, None };
    struct Case {
        const char* term;
        const char* locale;
        Colours colours;
        const char* glyphs;
    };
    const Case cases[] = {
        {"xterm-256color", "C.UTF-8", Sixteen, "╔═╗ ☺ ○ ← ⌂ é ß"},
        {"tmux-256color", "C.UTF-8", Sixteen, "╔═╗ ☺ ○ ← ⌂ é ß"},
        {"xterm", "C.UTF-8", Eight, "╔═╗ ☺ ○ ← ⌂ é ß"},
        {"screen", "C.UTF-8", Eight, "╔═╗ ☺ ○ ← ⌂ é ß"},
        {"linux", "C", Eight, "┌─┐ ? ? ? ? ? ?"},
        {"vt100", "C", None, "┌─┐ ? ? ? ? ? ?"},
        {"xterm-mono", "C.UTF-8", None, "╔═╗ ☺ ○ ← ⌂ é ß"},
    };
    std::string document = glyphDocument + "~F7~\r\n";
    for (int line = 4; line <= 60; ++line) document += "line " + std::to_string(line) + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        directory.write("zun1995.dat", document);
        PtySession velor(VELOR_PROGRAM, options(c.term, c.locale));
        ASSERT_TRUE(velor.waitForRow(25, statusLine)) << velor.dump();
        EXPECT_EQ(velor.row(1), "Ab");
        EXPECT_EQ(velor.row(3), c.glyphs);
        ScreenCell yellow = velor.cell(1, 1);
        ScreenCell bar = velor.cell(1, 25);
        switch (c.colours) {
        case Sixteen:
            EXPECT_EQ(yellow.foreground, 11);
            EXPECT_FALSE(yellow.bold);
            EXPECT_EQ(velor.cell(1, 2).foreground, 1);    // Red: PC 4 is ANSI 1.
            EXPECT_EQ(velor.cell(35, 2).foreground, 4);   // Blue: PC 1 is ANSI 4.
            EXPECT_EQ(velor.cell(48, 2).foreground, 11);  // Yellow.
            EXPECT_EQ(bar.background, 4);
            EXPECT_EQ(velor.cell(80, 25).background, 0);  // Column 80 is no part of the bar.
            break;
        case Eight:
            EXPECT_EQ(yellow.foreground, 3);
            EXPECT_TRUE(yellow.bold);
            EXPECT_EQ(velor.cell(1, 2).foreground, 1);
            EXPECT_FALSE(velor.cell(1, 2).bold);
            EXPECT_EQ(bar.foreground, 7);
            EXPECT_EQ(bar.background, 4);
            break;
        case None:
            EXPECT_TRUE(yellow.bold);
            EXPECT_TRUE(bar.reverse);
            break;
        }
        velor.send("\x1b[B");
        ASSERT_TRUE(velor.waitForRow(2, c.glyphs)) << velor.dump();
        velor.send("\x1b[6~");
        ASSERT_TRUE(velor.waitForRow(1, "line 26")) << velor.dump();
        velor.send("\x1b");
        EXPECT_EQ(velor.waitForExit(), 0);
        EXPECT_EQ(velor.row(1), "Thanks for using Velor.exe");
        EXPECT_EQ(velor.cursorRow(), 6);
        EXPECT_EQ(velor.handBackProblems(), "");
    }
}

TEST_F(TerminalBackendTest, KeysAsXtermAndTheLinuxConsoleSendThem) {
    struct Case {
        const char* term;
        const char* down;
        const char* end;
        const char* pageUp;
        const char* home;
    };
    for (const Case& c : {Case{"xterm-256color", "\x1bOB", "\x1bOF", "\x1b[5~", "\x1bOH"},
                          Case{"linux", "\x1b[B", "\x1b[4~", "\x1b[5~", "\x1b[1~"}}) {
        SCOPED_TRACE(c.term);
        directory.write("zun1995.dat", numberedDocument(99));
        PtySession velor(VELOR_PROGRAM, options(c.term));
        ASSERT_TRUE(velor.waitForRow(1, "line 1"));
        velor.send(c.down);
        ASSERT_TRUE(velor.waitForRow(1, "line 2"));
        velor.send(c.end);
        ASSERT_TRUE(velor.waitForRow(1, "line 77"));
        velor.send(c.pageUp);
        ASSERT_TRUE(velor.waitForRow(1, "line 53"));
        velor.send(c.home);
        ASSERT_TRUE(velor.waitForRow(1, "line 1"));
        velor.send("\x1b");
        EXPECT_EQ(velor.waitForExit(), 0);
    }
}

// Sequences that terminfo names no key for are not an Esc followed by text.
TEST_F(TerminalBackendTest, UnknownKeySequencesDoNotQuit) {
    directory.write("zun1995.dat", numberedDocument(99));
    PtySession velor(VELOR_PROGRAM, options());
    ASSERT_TRUE(velor.waitForRow(1, "line 1"));
    velor.send("\x1b[99~");
    velor.send("\x1b[1;7D");
    velor.send("\x1bOB");
    ASSERT_TRUE(velor.waitForRow(1, "line 2"));
    EXPECT_FALSE(velor.exited());
    velor.send("\x1b");
    EXPECT_EQ(velor.waitForExit(), 0);
}

TEST_F(TerminalBackendTest, ABellInTheTextRingsTheTerminal) {
    directory.write("zun1995.dat", "~F7~\r\nding\adong\r\n");
    PtySession velor(VELOR_PROGRAM, options());
    ASSERT_TRUE(velor.waitForRow(1, "dingdong"));
    EXPECT_NE(velor.output().find('\a'), std::string::npos);
    velor.send("\x1b");
    EXPECT_EQ(velor.waitForExit(), 0);
}

// A smaller window shows what it can of the PC's screen; below 20 x 3, a
// line says what Velor needs, until the window grows.
TEST_F(TerminalBackendTest, ASmallWindowShowsWhatItCan) {
    directory.write("zun1995.dat", numberedDocument(99));
    PtySession velor(VELOR_PROGRAM, options());
    ASSERT_TRUE(velor.waitForRow(1, "line 1"));
    velor.resize(20, 70);
    ASSERT_TRUE(velor.waitForRow(20, statusLine.substr(0, 70))) << velor.dump();
    EXPECT_EQ(velor.row(19), "line 19");
    velor.resize(2, 19);
    ASSERT_TRUE(velor.waitUntil([&] { return velor.row(2) == "   needs 20 x 3"; })) << velor.dump();
    velor.send("\x1bOB");  // Keys keep working meanwhile.
    velor.resize(30, 100);
    ASSERT_TRUE(velor.waitForRow(1, "line 2")) << velor.dump();
    ASSERT_TRUE(velor.waitForRow(25, statusLine)) << velor.dump();
    EXPECT_EQ(velor.row(26), "");
    velor.send("\x1b");
    EXPECT_EQ(velor.waitForExit(), 0);
}

TEST_F(TerminalBackendTest, AnUnusableTerminalTypeEndsBeforeTheDocumentIsRead) {
    // No document either: the terminal is checked first, so the status is 1, not 2.
    PtySession velor(VELOR_PROGRAM, options("dumb"));
    EXPECT_EQ(velor.waitForExit(), 1);
    EXPECT_EQ(velor.row(1), "velor: terminal type \"dumb\" cannot move the cursor, which Velor needs");
}

TEST(NoTerminal, EndsWithOneLineOnStandardError) {
    PlainRun velor = runWithoutTerminal(VELOR_PROGRAM, {});
    EXPECT_EQ(velor.status, 1);
    EXPECT_EQ(velor.standardError.rfind("velor: no terminal to run on", 0), 0u) << velor.standardError;
    EXPECT_EQ(std::count(velor.standardError.begin(), velor.standardError.end(), '\n'), 1);
    EXPECT_EQ(velor.standardOutput, "");
}

}  // namespace
