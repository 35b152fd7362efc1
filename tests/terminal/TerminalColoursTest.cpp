/*
 * Checks how console colours become terminal output: ansiColour maps each of the 16 PC colour
 * numbers to a terminal colour number, colourSupport turns a terminal's colour count and its
 * ability to set colours into a support level, and cellLook combines a Cell with that level into
 * the colours and flags to send.
 */
#include "terminal/TerminalColours.hpp"

#include "console/Colours.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TerminalColours, PcColoursMapToAnsi) {
    // The second half repeats the first half plus 8, so PC 9 maps to 8 + 4 = 12, just as PC 1 maps
    // to 4.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiColour(pc), expected[pc]) << pc;
}

TEST(TerminalColours, SupportFollowsTheTerminal) {
    EXPECT_EQ(colourSupport(0, false), ColourSupport::None);
    EXPECT_EQ(colourSupport(256, false), ColourSupport::None);  // No sequence to set them.
    EXPECT_EQ(colourSupport(2, true), ColourSupport::None);
    EXPECT_EQ(colourSupport(8, true), ColourSupport::Eight);
    EXPECT_EQ(colourSupport(16, true), ColourSupport::Sixteen);
    // Any count of 16 or more gives Sixteen, and any count below 8, such as 2, gives None.
    EXPECT_EQ(colourSupport(256, true), ColourSupport::Sixteen);
}

TEST(TerminalColours, CellLooks) {
    struct Case {
        const char* name;
        Cell cell;
        ColourSupport support;
        CellLook look;
    };
    // On Eight, PC 14 maps to 3 with bold on, which is its Sixteen mapping of 11 less 8.
    const Case cases[] = {
        {"light grey on black", {U'a', 7, 0, 0}, ColourSupport::Sixteen, {7, 0, false, false, false}},
        {"bright colours are their own on 16 colours",
         {U'a', 14, 1, 0},
         ColourSupport::Sixteen,
         {11, 4, false, false, false}},
        {"bright colours are bold on 8 colours", {U'a', 14, 1, 0}, ColourSupport::Eight, {3, 4, true, false, false}},
        {"blink carries over", {U'a', 4, 0, Blink}, ColourSupport::Eight, {1, 0, false, true, false}},
        {"no colours: a background shows reversed",
         {U'a', 7, 1, 0},
         ColourSupport::None,
         {DefaultColour, DefaultColour, false, false, true}},
        {"no colours: bright is bold",
         {U'a', 15, 0, 0},
         ColourSupport::None,
         {DefaultColour, DefaultColour, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cellLook(c.cell, c.support), c.look);
    }
}

}  // namespace
