// A user who does everything at once: random keys, window sizes, suspends
// and stops, for a few seconds, in both views; then Velor must end as asked,
// and hand the terminal back as it found it. The seed is fixed, so that a
// failure comes back; VELOR_ABUSE_SEED tries another.

#include "program/PtySession.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Every kind of key: the view's and the PC's, a search typed and left,
// escape sequences cut short, and bytes no key sends.
const std::vector<std::string> keys = {
    "\x1bOA",  "\x1bOB",
    "\x1b[5~", "\x1b[6~",
    "\x1bOH",  "\x1bOF",
    "\x1bOC",  "\x1bOD",
    "\x1b[A",  "\x1b[B",
    "1",       "5",
    "9",       "0",
    "j",       "k",
    " ",       "b",
    "g",       "G",
    "h",       "n",
    "N",       "/",
    "?",       "line",
    "\r",      "\x7f",
    "\x15",    "\x1b[",
    "\x1b[1;", "\xc3",
    "\xff",    "\x1b[<64;10;5M",
    "\x1b[M",  "\x00",
    "=",       "\t",
    "\x1bO",   "é",
};

struct Abuse {
    std::mt19937 random;

    explicit Abuse(unsigned seed) : random(seed) {}

    int below(int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); }

    void once(PtySession& velor) {
        switch (below(20)) {
        case 0: velor.resize(1 + below(70), 1 + below(220)); break;
        case 1: velor.sendSignal(SIGTSTP); break;  // not stopped: the shell has no job control here
        case 2:
            velor.sendSignal(SIGSTOP);
            velor.sendSignal(SIGCONT);
            break;
        case 3: velor.sendSignal(SIGCONT); break;
        default: velor.send(keys[static_cast<std::size_t>(below(static_cast<int>(keys.size())))]);
        }
        velor.settle(milliseconds(below(3) == 0 ? 20 : 1));
    }
};

unsigned abuseSeed() {
    const char* chosen = std::getenv("VELOR_ABUSE_SEED");
    return chosen ? static_cast<unsigned>(std::strtoul(chosen, nullptr, 10)) : 1995u;
}

// A document with something for every key: colours, marks, long lines,
// wide characters and tabs.
std::string document() {
    std::string text = "~F14~\n";
    for (int line = 1; line <= 400; ++line) {
        if (line % 40 == 0) text += "~MARK~\n";
        text += "line " + std::to_string(line) + (line % 7 == 0 ? std::string(300, 'w') : "") +
                (line % 11 == 0 ? " \xe6\x97\xa5\xe6\x9c\xac\tcaf\xc3\xa9" : "") + "\n";
    }
    return text;
}

}  // namespace

TEST(Abuse, WhateverIsDoneVelorEndsAsAskedAndHandsTheTerminalBack) {
    unsigned seed = abuseSeed();
    SCOPED_TRACE("VELOR_ABUSE_SEED=" + std::to_string(seed));
    TempDirectory folder;
    folder.write("notes", document());
    folder.write("zun1995.dat", "~F7~\r\n" + std::string(60, 'x') + "\r\n~MARK~\r\nend\r\n");
    Abuse abuse(seed);
    struct Ending {
        const char* name;
        const char* keys;
        int signal;
        int status;
    };
    const Ending endings[] = {{"Ctrl+C", "\x03", 0, 255}, {"SIGTERM", "", SIGTERM, 255}, {"SIGHUP", "", SIGHUP, 255}};
    for (bool namedView : {true, false}) {
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(namedView ? "velor notes" : "velor") + ", ended by " + ending.name);
            PtyOptions options;
            options.directory = folder.path();
            if (namedView) options.arguments = {"notes"};
            PtySession velor(VELOR_PROGRAM, options);
            ASSERT_TRUE(velor.waitUntil([&] { return velor.onAlternateScreen(); }));
            for (auto until = PtySession::Clock::now() + milliseconds(1000);
                 PtySession::Clock::now() < until && !velor.exited();) {
                abuse.once(velor);
            }
            if (velor.exited()) {
                // A key on the way ended it (an escape sequence cut short is Esc): as Esc does.
                EXPECT_EQ(velor.waitForExit(), 0);
            } else {
                if (ending.signal != 0) velor.sendSignal(ending.signal);
                // The first Ctrl+C may only leave a prompt.
                for (int sent = 0; sent < 2 && *ending.keys && !velor.exited(); ++sent) {
                    velor.send(ending.keys);
                    velor.settle(milliseconds(100));
                }
                EXPECT_EQ(velor.waitForExit(), ending.status) << velor.dump();
            }
            EXPECT_EQ(velor.handBackProblems(), "");
        }
    }
}
