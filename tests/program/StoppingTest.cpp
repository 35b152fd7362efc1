// Velor can always be stopped, and always hands the terminal back: documents
// that never end, every signal that ends a program, floods of keys, keys
// that freeze other programs, and settings from the environment that make
// no sense.

#include "program/PtySession.hpp"

#include "display/drawPage.hpp"

#include "support/DocumentChecks.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string statusLine(statusText);

PtyOptions inFolder(const TempDirectory& folder) {
    PtyOptions options;
    options.directory = folder.path();
    return options;
}

struct Interruption {
    const char* name;
    std::function<void(PtySession&)> interrupt;
};

const Interruption breaks[] = {
    {"Ctrl+C", [](PtySession& velor) { velor.send("\x03"); }},
    {"SIGTERM", [](PtySession& velor) { velor.sendSignal(SIGTERM); }},
    {"SIGHUP", [](PtySession& velor) { velor.sendSignal(SIGHUP); }},
    {"the terminal closed", [](PtySession& velor) { velor.hangUp(); }},
};

// A document that never ends (a device) and one that never begins (a FIFO
// nobody writes to): the break ends Velor at once, before anything is drawn.
TEST(Stopping, ADocumentThatNeverEndsOrNeverBeginsCanBeStopped) {
    struct Document {
        const char* name;
        std::function<void(const TempDirectory&)> make;
    };
    const Document documents[] = {
        {"endless",
         [](const TempDirectory& d) { std::filesystem::create_symlink("/dev/zero", d.path() + "/zun1995.dat"); }},
        {"a FIFO", [](const TempDirectory& d) { mkfifo((d.path() + "/zun1995.dat").c_str(), 0600); }},
    };
    for (const Document& document : documents) {
        for (const Interruption& interruption : breaks) {
            SCOPED_TRACE(std::string(document.name) + ", " + interruption.name);
            TempDirectory folder;
            document.make(folder);
            PtySession velor(VELOR_PROGRAM, inFolder(folder));
            ASSERT_TRUE(velor.waitUntilCatching(SIGTERM));
            auto interrupted = Clock::now();
            interruption.interrupt(velor);
            EXPECT_EQ(velor.waitForExit(milliseconds(1000)), 255);
            EXPECT_LT(Clock::now() - interrupted, milliseconds(1000));
            EXPECT_EQ(velor.output().find('\x1b'), std::string::npos) << "drew: " << velor.output();
            if (interruption.name != std::string("the terminal closed")) {
                EXPECT_EQ(velor.handBackProblems(), "");
            }
        }
    }
}

// A break while Velor shows the document: status 255, the terminal handed
// back, and the last screen left on it with the "^C" the PC showed, which
// went out at column 80 of the last row and wrapped, scrolling twice.
TEST(Stopping, ABreakWhileViewingEndsWith255AndLeavesTheLastScreen) {
    for (const Interruption& interruption : breaks) {
        SCOPED_TRACE(interruption.name);
        TempDirectory folder;
        folder.write("zun1995.dat", numberedDocument(99));
        PtySession velor(VELOR_PROGRAM, inFolder(folder));
        ASSERT_TRUE(velor.waitForRow(25, statusLine));
        interruption.interrupt(velor);
        EXPECT_EQ(velor.waitForExit(), 255);
        if (interruption.name == std::string("the terminal closed")) continue;
        EXPECT_EQ(velor.handBackProblems(), "");
        EXPECT_EQ(velor.row(23), statusLine + "^");
        EXPECT_EQ(velor.row(24), "C");
    }
}

// Every signal that ends a program hands the terminal back first, then ends
// Velor as that signal does, so that the shell reports it.
TEST(Stopping, EverySignalThatEndsVelorHandsTheTerminalBack) {
    struct Case {
        const char* name;
        int signal;
        std::function<void(PtySession&)> send;
    };
    std::vector<Case> cases = {
        {"Ctrl+\\", SIGQUIT, [](PtySession& velor) { velor.send("\x1c"); }},
        {"SIGUSR1", SIGUSR1, [](PtySession& velor) { velor.sendSignal(SIGUSR1); }},
        {"SIGALRM", SIGALRM, [](PtySession& velor) { velor.sendSignal(SIGALRM); }},
        {"SIGPIPE", SIGPIPE, [](PtySession& velor) { velor.sendSignal(SIGPIPE); }},
    };
#ifndef VELOR_SANITIZE
    // Under the sanitizers a crash is theirs to report.
    cases.push_back({"SIGSEGV", SIGSEGV, [](PtySession& velor) { velor.sendSignal(SIGSEGV); }});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory folder;
        folder.write("zun1995.dat", numberedDocument(99));
        PtySession velor(VELOR_PROGRAM, inFolder(folder));
        ASSERT_TRUE(velor.waitForRow(25, statusLine));
        ASSERT_TRUE(velor.onAlternateScreen());
        c.send(velor);
        EXPECT_EQ(velor.waitForExit(), 128 + c.signal);
        EXPECT_EQ(velor.handBackProblems(), "");
    }
}

// The state letter of process `pid` ("T" stopped, "Z" ended and not yet
// reaped), or "" once it is gone.
std::string processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::size_t after = line.rfind(')');
    return after == std::string::npos || after + 2 >= line.size() ? "" : line.substr(after + 2, 1);
}

bool waitForState(pid_t pid, const std::function<bool(const std::string&)>& wanted) {
    for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
        if (wanted(processState(pid))) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
}

// kill sends TERM, then CONT, to a stopped job: Velor ends without drawing
// again, stopped from outside or by Ctrl+Z.
TEST(Stopping, ABreakWhileStoppedEndsWithoutDrawing) {
    TempDirectory folder;
    folder.write("notes", numberedDocument(99));
    {
        SCOPED_TRACE("stopped from outside");
        PtyOptions options = inFolder(folder);
        options.arguments = {"notes"};
        PtySession velor(VELOR_PROGRAM, options);
        ASSERT_TRUE(velor.waitForRow(1, "line 1"));
        velor.sendSignal(SIGSTOP);
        ASSERT_TRUE(waitForState(velor.processId(), [](const std::string& state) { return state == "T"; }));
        std::size_t shown = velor.output().size();
        velor.sendSignal(SIGTERM);
        velor.sendSignal(SIGCONT);
        EXPECT_EQ(velor.waitForExit(), 255);
        EXPECT_EQ(velor.output().find("line 1", shown), std::string::npos) << "drawn again";
        EXPECT_EQ(velor.handBackProblems(), "");
    }
    {
        // Ctrl+Z stops Velor only where a shell with job control runs it.
        SCOPED_TRACE("Ctrl+Z");
        PtyOptions options = inFolder(folder);
        options.arguments = {"-c", std::string("set -m; '") + VELOR_PROGRAM + "' notes; echo stopped $?; sleep 10"};
        PtySession shell("/bin/sh", options);
        ASSERT_TRUE(shell.waitForRow(1, "line 1"));
        std::ifstream children("/proc/" + std::to_string(shell.processId()) + "/task/" +
                               std::to_string(shell.processId()) + "/children");
        pid_t velor = 0;
        children >> velor;
        ASSERT_GT(velor, 0);
        shell.send("\x1a");
        ASSERT_TRUE(shell.waitUntil([&] { return shell.output().find("stopped 148") != std::string::npos; }));
        ASSERT_EQ(processState(velor), "T");
        EXPECT_EQ(shell.handBackProblems(), "");
        std::size_t shown = shell.output().size();
        kill(velor, SIGTERM);
        kill(velor, SIGCONT);
        EXPECT_TRUE(waitForState(velor, [](const std::string& state) { return state == "Z" || state.empty(); }))
            << "Velor is " << processState(velor);
        shell.settle(milliseconds(100));
        EXPECT_EQ(shell.output().substr(shown), "") << "written after the break";
    }
}

TEST(Stopping, KeysThatMustNotLockVelorUp) {
    struct Case {
        const char* name;
        std::string keys;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"Esc twice at once: the first one quits", "\x1b\x1b", {}},
        {"Ctrl+S, which freezes output where flow control is on, then Esc", "\x13\x1b", {}},
        {"an ESCDELAY that is no number", "\x1b", {"ESCDELAY=abc"}},
        {"a negative ESCDELAY", "\x1b", {"ESCDELAY=-5"}},
        {"LINES and COLUMNS far beyond the terminal", "\x1b", {"LINES=30000", "COLUMNS=3000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory folder;
        folder.write("zun1995.dat", numberedDocument(99));
        PtyOptions options = inFolder(folder);
        options.environment = c.environment;
        PtySession velor(VELOR_PROGRAM, options);
        ASSERT_TRUE(velor.waitForRow(25, statusLine)) << velor.dump();
        auto pressed = Clock::now();
        velor.send(c.keys);
        ASSERT_TRUE(velor.waitForRow(1, "Thanks for using Velor.exe", milliseconds(1000)));
        EXPECT_LT(Clock::now() - pressed, milliseconds(500));
        EXPECT_EQ(velor.waitForExit(), 0);
        EXPECT_EQ(velor.handBackProblems(), "");
    }
}

// Keys typed ahead are all applied before the screen is painted again.
TEST(Stopping, AFloodOfKeysIsPaintedOnceAndEscStillQuits) {
    TempDirectory folder;
    folder.write("zun1995.dat", numberedDocument(499));
    PtySession velor(VELOR_PROGRAM, inFolder(folder));
    ASSERT_TRUE(velor.waitForRow(25, statusLine));
    std::size_t before = velor.output().size();
    std::string flood;
    for (int i = 0; i < 20000; ++i) flood += "\x1b[6~";
    auto started = Clock::now();
    velor.send(flood + "\x1b");
    EXPECT_EQ(velor.waitForExit(milliseconds(2000)), 0);
    EXPECT_LT(Clock::now() - started, milliseconds(2000));
    EXPECT_LT(velor.output().size() - before, 1000000u);
}

// The copy left on the main screen costs about what painting the page did.
TEST(Stopping, TheCopyOnTheMainScreenCostsAboutOnePage) {
    TempDirectory folder;
    std::string colourful = "~CHARTBEGIN~\r\n";
    for (int i = 0; i < 30; ++i)
        colourful += std::string(34, 'r') + std::string(13, 'b') + "yyyyy" + std::string(13, 'g') + "bbbb\r\n";
    folder.write("zun1995.dat", colourful);
    PtySession velor(VELOR_PROGRAM, inFolder(folder));
    ASSERT_TRUE(velor.waitForRow(25, statusLine));
    velor.settle(milliseconds(100));
    std::size_t page = velor.output().size();
    velor.sendSignal(SIGTERM);
    EXPECT_EQ(velor.waitForExit(), 255);
    std::size_t copy = velor.output().size() - page;
    EXPECT_LT(copy, page + page / 5) << "page " << page << " bytes, copy " << copy;
}

TEST(Stopping, ATerminalSetUpFailureSaysWhy) {
#ifdef VELOR_SANITIZE
    GTEST_SKIP() << "the sanitizers' own checks need file descriptors that this test takes away";
#endif
    TempDirectory folder;
    PtyOptions options = inFolder(folder);
    options.openFileLimit = 4;
    PtySession velor(VELOR_PROGRAM, options);
    EXPECT_EQ(velor.waitForExit(), 1);
    EXPECT_EQ(velor.output(),
              "velor: cannot read the description of terminal type \"xterm-256color\": Too many open files\r\n");
}

}  // namespace
