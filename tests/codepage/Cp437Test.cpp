/*
 * Checks the code page 437 mapping in both directions and its fallback for narrow terminals.
 * Sampled bytes must give the listed glyphs. Every byte from 1 to 255 must come back unchanged
 * through unicodeToCp437. Byte 0 is left out because it shows as the same blank as the space. A
 * character outside the page yields nullopt. In the narrow form, plain letters pass through, some
 * box and shade bytes become line-drawing letters flagged true, and the rest become '?'.
 */
#include "codepage/Cp437.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, ShowsEachByteAsThePcDid) {
    struct Case {
        int byte;
        char32_t glyph;
    };
    for (Case c : {Case{0, U' '}, Case{1, U'☺'}, Case{9, U'○'}, Case{27, U'←'}, Case{31, U'▼'}, Case{'A', U'A'},
                   Case{127, U'⌂'}, Case{128, U'Ç'}, Case{179, U'│'}, Case{201, U'╔'}, Case{219, U'█'}, Case{225, U'ß'},
                   Case{254, U'■'}, Case{255, U'\u00A0'}}) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(c.byte)), c.glyph);
    }
}

TEST(Cp437, EveryByteButZeroHasItsOwnGlyph) {
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(byte))), byte);
    }
    EXPECT_EQ(unicodeToCp437(U'€'), std::nullopt);
}

TEST(Cp437, NarrowTerminalsGetAsciiOrLineDrawing) {
    struct Case {
        int byte;
        NarrowGlyph glyph;
    };
    for (Case c : {Case{'a', {'a'}}, Case{' ', {' '}}, Case{'~', {'~'}}, Case{179, {'x', true}}, Case{196, {'q', true}},
                   Case{201, {'l', true}}, Case{205, {'q', true}}, Case{188, {'j', true}}, Case{206, {'n', true}},
                   Case{177, {'a', true}}, Case{219, {'0', true}}, Case{1, {'?'}}, Case{127, {'?'}}, Case{130, {'?'}},
                   Case{220, {'?'}}}) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(narrowGlyph(static_cast<std::uint8_t>(c.byte)), c.glyph);
    }
}

}  // namespace
