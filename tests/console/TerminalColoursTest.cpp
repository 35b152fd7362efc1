/*
 * Checks how PC colours become curses colours and pairs. ansiColour reorders the PC's colour
 * numbers into ANSI order. colourSupport picks a level from whether the terminal has colour and
 * from its colour and pair counts. cellLook turns a Cell into a pair number plus bold, blink and
 * reverse flags, and pairColours must decode each pair back to the ANSI colours it stands for.
 */
#include "console/TerminalColours.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(TerminalColours, PcColoursMapToAnsi) {
    // The PC puts blue in bit 0 and red in bit 2 while ANSI does the reverse, so 1 becomes 4, 4
    // becomes 1 and 3 becomes 6; the bright bit 8 is kept.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiColour(pc), expected[pc]) << pc;
}

TEST(TerminalColours, SupportFollowsColoursAndPairs) {
    EXPECT_EQ(colourSupport(false, 256, 65536), ColourSupport::None);
    EXPECT_EQ(colourSupport(true, 8, 64), ColourSupport::Eight);
    // 256 colours with only 64 pairs gives Eight, and 8 colours with 32 pairs gives None, so the
    // pair count can lower the level a colour count allows.
    EXPECT_EQ(colourSupport(true, 256, 64), ColourSupport::Eight);
    EXPECT_EQ(colourSupport(true, 16, 256), ColourSupport::Sixteen);
    EXPECT_EQ(colourSupport(true, 8, 32), ColourSupport::None);
}

TEST(TerminalColours, CellLooks) {
    struct Case {
        const char* name;
        Cell cell;
        ColourSupport support;
        CellLook look;
    };
    // A pair is the ANSI foreground times 8 plus the ANSI background, XOR 56. PC 14 on 1 is ANSI
    // 11 on 4, giving (88 + 4) ^ 56. On Eight, 11 drops to 3 and bold stands in for bright. Light
    // grey on black is 56, and XOR 56 makes it pair 0.
    const Case cases[] = {
        {"light grey on black is the default pair", {'a', 7, 0, false}, ColourSupport::Sixteen, {0, false, false, false}},
        {"bright colours are their own on 16 colours", {'a', 14, 1, false}, ColourSupport::Sixteen,
         {(11 * 8 + 4) ^ 56, false, false, false}},
        {"bright colours are bold on 8 colours", {'a', 14, 1, false}, ColourSupport::Eight,
         {(3 * 8 + 4) ^ 56, true, false, false}},
        {"blink carries over", {'a', 4, 0, true}, ColourSupport::Eight, {(1 * 8 + 0) ^ 56, false, true, false}},
        {"no colours: a background shows reversed", {'a', 7, 1, false}, ColourSupport::None, {0, false, false, true}},
        {"no colours: bright is bold", {'a', 15, 0, false}, ColourSupport::None, {0, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cellLook(c.cell, c.support), c.look);
    }
}

// Every colour combination has a pair of its own, within what the terminal has.
TEST(TerminalColours, PairsAreDistinctAndRoundTrip) {
    // For both levels, 16 foregrounds on 8 backgrounds must give pairs that are all distinct and
    // in range. Bold adds 8 back to the decoded foreground, so on Eight the 128 combinations fold
    // into the pairs counted by pairCount.
    for (ColourSupport support : {ColourSupport::Eight, ColourSupport::Sixteen}) {
        std::set<int> pairs;
        for (std::uint8_t foreground = 0; foreground < 16; ++foreground) {
            for (std::uint8_t background = 0; background < 8; ++background) {
                CellLook look = cellLook(Cell{'a', foreground, background, false}, support);
                ASSERT_GE(look.pair, 0);
                ASSERT_LT(look.pair, pairCount(support));
                PairColours colours = pairColours(look.pair);
                EXPECT_EQ(colours.foreground + (look.bold ? 8 : 0), ansiColour(foreground));
                EXPECT_EQ(colours.background, ansiColour(background));
                pairs.insert(look.pair);
            }
        }
        EXPECT_EQ(static_cast<int>(pairs.size()), pairCount(support));
    }
}

}  // namespace
