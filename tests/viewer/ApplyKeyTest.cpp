/*
 * Checks applyKey, which takes a ViewerState, one ConsoleKey and a Document and changes the state
 * in place. The cases check topIndex after Up, Down, PgUp, PgDn, Home, End and the digits,
 * firstColumn after Left and Right, and quitRequested after Esc. Each Document has only endIndex
 * and marks set, so no case depends on stored text. The traced tops show pages of 24 lines, with
 * the last page starting at endIndex − 24 and never above the top at 0.
 */
#include "viewer/ViewerState.hpp"

#include "support/Keys.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A document of `lines` stored lines and the given marks.
std::unique_ptr<Document> documentOf(int lines, std::vector<std::int16_t> marks = {}) {
    auto document = std::make_unique<Document>();
    // endIndex is one past the last stored line, so 99 lines give 100.
    document->endIndex = static_cast<std::int16_t>(lines + 1);
    // The pre-increment fills marks from slot 1, so mark n is the one digit n jumps to, and slot 0
    // is left unused.
    for (std::int16_t mark : marks) document->marks[++document->markCount] = mark;
    return document;
}

using namespace keys;

// Each case is one key sequence applied from startTop, with the topIndex expected after each key.
struct KeyCase {
    const char* name;
    int lines;
    std::vector<std::int16_t> marks;
    int startTop;
    std::vector<ConsoleKey> keys;
    std::vector<int> tops;  // topIndex after each key.
};

// 99 stored lines: endIndex 100, so the last page starts at 76.
const KeyCase keyCases[] = {
    {"Up stops at the first page", 99, {}, 1, {Up, Up}, {0, 0}},
    {"Down stops at the last page", 99, {}, 75, {Down, Down}, {76, 76}},
    {"PgDn walks to the last page", 99, {}, 0, {PgDn, PgDn, PgDn, PgDn, PgDn}, {24, 48, 72, 76, 76}},
    {"PgUp walks back to the top", 99, {}, 76, {PgUp, PgUp, PgUp, PgUp, PgUp}, {52, 28, 4, 0, 0}},
    {"PgUp from within the first 24 gives 0", 99, {}, 24, {PgUp}, {0}},
    {"Home and End", 99, {}, 50, {Home, End, End}, {0, 76, 76}},
    {"other extended keys do nothing", 99, {}, 10, {Left}, {10}},
    {"scan-code letters typed as characters do nothing",
     99,
     {},
     10,
     {character('H'), character('P'), character('I'), character('Q'), character('G'), character('O')},
     {10, 10, 10, 10, 10, 10}},
    {"a digit jumps to the mark's own slot", 99, {40}, 0, {character('1')}, {40}},
    {"digits up to markCount jump, above do nothing",
     99,
     {40, 60, 70},
     5,
     {character('3'), character('4'), character('9')},
     {70, 70, 70}},
    {"0 goes to the top with or without marks", 99, {}, 30, {character('0')}, {0}},
    {"a jump beyond the last page, then Down, PgDn and Up",
     99,
     {90},
     0,
     {character('1'), Down, PgDn, character('1'), Up},
     {90, 90, 76, 90, 89}},
    {"23 lines: End is the first page and Down does nothing", 23, {}, 0, {End, Down}, {0, 0}},
    {"24 lines: Down moves once and End gives 1", 24, {}, 0, {Down, Down, Home, End}, {1, 1, 0, 1}},
    {"a short document never goes above the top", 5, {}, 0, {End, PgDn, Down, PgUp}, {0, 0, 0, 0}},
    {"an empty document stays at 0", 0, {}, 0, {End, PgDn, Down, Up}, {0, 0, 0, 0}},
};

// PgDn from 72 gives 76, not 96, because moves stop at endIndex − 24. A mark at 90, past that
// point, is still reached; Down stays there, PgDn pulls back to 76 and Up from 90 gives 89.
TEST(ApplyKey, FollowsTheKeyTable) {
    for (const KeyCase& c : keyCases) {
        SCOPED_TRACE(c.name);
        auto document = documentOf(c.lines, c.marks);
        ViewerState state;
        state.topIndex = static_cast<std::int16_t>(c.startTop);
        // If the two lists differed in length, the loop would read past the end of tops.
        ASSERT_EQ(c.keys.size(), c.tops.size());
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            applyKey(state, c.keys[i], *document);
            EXPECT_EQ(state.topIndex, c.tops[i]) << "after key " << i + 1;
            // No key in the table asks to quit.
            EXPECT_FALSE(state.quitRequested);
        }
    }
}

// The PC program knows no keys of Linux pagers: those characters do
// nothing, as every other does.
TEST(ApplyKey, PagerLettersDoNothingInThePcProgram) {
    auto document = documentOf(99);
    // Each character, the space included, is typed alone on a fresh state at 30.
    for (char key : std::string("jk fbg<G>xJq")) {
        SCOPED_TRACE(std::string(1, key));
        ViewerState state;
        state.topIndex = 30;
        applyKey(state, character(key), *document);
        EXPECT_EQ(state.topIndex, 30);
        EXPECT_FALSE(state.quitRequested);
    }
}

// In a window narrower than the PC's 80 columns, Left and Right move across
// by half the window, never past either edge of the screen; in one as wide,
// they do nothing, as on the PC.
TEST(ApplyKey, LeftAndRightMoveAcrossANarrowWindow) {
    struct Case {
        const char* name;
        int windowColumns;
        int firstColumn;
        ConsoleKey key;
        int expected;
    };
    // A 30-column window moves by 15: from 45, Right stops at 80 − 30 = 50, and from 10, Left
    // stops at 0.
    const Case cases[] = {
        {"right by half the window", 30, 0, Right, 15},   {"right stops where column 80 shows", 30, 45, Right, 50},
        {"left by half the window", 30, 40, Left, 25},    {"left stops at column 1", 30, 10, Left, 0},
        {"a full window does not move", 80, 0, Right, 0},
    };
    auto document = documentOf(99);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerState state;
        state.windowColumns = c.windowColumns;
        state.firstColumn = c.firstColumn;
        applyKey(state, c.key, *document);
        EXPECT_EQ(state.firstColumn, c.expected);
        // Moving across the window never changes topIndex.
        EXPECT_EQ(state.topIndex, 0);
    }
}

TEST(ApplyKey, EscAsksToQuitAndLeavesTheView) {
    auto document = documentOf(99);
    ViewerState state;
    state.topIndex = 33;
    // Esc sets quitRequested and leaves topIndex where it was.
    applyKey(state, Esc, *document);
    EXPECT_TRUE(state.quitRequested);
    EXPECT_EQ(state.topIndex, 33);
}

}  // namespace
