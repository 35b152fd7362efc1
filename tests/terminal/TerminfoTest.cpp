#include "terminal/Terminfo.hpp"

#include <gtest/gtest.h>

#include <term.h>

namespace {

// Velor fills terminfo's patterns itself, quicker than the library; what it
// sends must be what the library would have sent, for every terminal.
TEST(Terminfo, FillsPatternsAsTheLibraryDoes) {
    const char* types[] = {"xterm-256color",        "xterm", "linux", "vt100",  "vt52", "screen", "tmux-256color",
                           "rxvt-unicode-256color", "ansi",  "Eterm", "cons25", "sun",  "pcansi"};
    const char* patterns[] = {"cup", "hpa", "vpa", "cuf", "csr", "setaf", "setab", "indn", "rin", "cub", "cud", "cuu"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        int status = 0;
        ASSERT_EQ(setupterm(type, -1, &status), 0);
        for (const char* name : patterns) {
            const char* pattern = tigetstr(name);
            if (pattern == nullptr || pattern == reinterpret_cast<const char*>(-1)) continue;
            std::string kept = pattern;
            for (int first : {0, 1, 7, 8, 9, 15, 16, 24, 79, 99, 255}) {
                for (int second : {0, 1, 23, 79}) {
                    SCOPED_TRACE(std::string(name) + " " + std::to_string(first) + "," + std::to_string(second));
                    std::string library = withoutPadding(tiparm(kept.c_str(), first, second));
                    EXPECT_EQ(expandSequence(kept, first, second), library);
                }
            }
        }
        del_curterm(cur_term);
        cur_term = nullptr;
    }
}

TEST(Terminfo, PaddingIsDropped) {
    EXPECT_EQ(withoutPadding("\x1b[H\x1b[J$<50>"), "\x1b[H\x1b[J");
    EXPECT_EQ(withoutPadding("$<2*/>\x1b[K$<3>x"), "\x1b[Kx");
}

TEST(Terminfo, SaysWhyATerminalCannotBeDriven) {
    struct Case {
        const char* type;
        std::string problem;
    };
    const Case cases[] = {
        {"", "TERM is not set, so the terminal cannot be driven"},
        {"no-such-terminal", "terminal type \"no-such-terminal\" is unknown to terminfo"},
        {"dumb", "terminal type \"dumb\" cannot move the cursor, which Velor needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string problem;
        EXPECT_FALSE(readTerminfo(c.type, problem));
        EXPECT_EQ(problem, c.problem);
    }
    std::string problem;
    auto xterm = readTerminfo("xterm-256color", problem);
    ASSERT_TRUE(xterm);
    EXPECT_EQ(xterm->cursorAddress, "\x1b[%i%p1%d;%p2%dH");
    EXPECT_EQ(xterm->colourCount, 256);
    EXPECT_TRUE(xterm->backColourErase);
}

}  // namespace
