/*
 * Checks how keys read through curses become PC keyboard codes, and when the text after an Esc
 * counts as a whole escape sequence. consoleKeyFor takes either a curses key code or a character,
 * flagged by its first argument. Special keys become a 0 followed by the PC scan code, and
 * characters become their code page 437 byte. A key with no PC form gives no key at all.
 */
#include "console/CursesTerminal.hpp"

#include <gtest/gtest.h>

#include <curses.h>

namespace {

TEST(KeyMap, CursesKeysBecomePcKeys) {
    struct Case {
        const char* name;
        bool isKeyCode;
        std::uint32_t value;
        std::optional<ConsoleKey> key;
    };
    // Several curses names reach the same PC key: Find and Select act as Home and End, and the
    // keypad's C3 acts as PgDn.
    const Case cases[] = {
        {"Up", true, KEY_UP, ConsoleKey{0, 72}},
        {"Down", true, KEY_DOWN, ConsoleKey{0, 80}},
        {"PgUp", true, KEY_PPAGE, ConsoleKey{0, 73}},
        {"PgDn", true, KEY_NPAGE, ConsoleKey{0, 81}},
        {"Home", true, KEY_HOME, ConsoleKey{0, 71}},
        {"End", true, KEY_END, ConsoleKey{0, 79}},
        {"Home named Find", true, KEY_FIND, ConsoleKey{0, 71}},
        {"End named Select", true, KEY_SELECT, ConsoleKey{0, 79}},
        {"keypad PgDn", true, KEY_C3, ConsoleKey{0, 81}},
        {"Left", true, KEY_LEFT, ConsoleKey{0, 75}},
        {"Right", true, KEY_RIGHT, ConsoleKey{0, 77}},
        {"Insert", true, KEY_IC, ConsoleKey{0, 82}},
        {"Delete", true, KEY_DC, ConsoleKey{0, 83}},
        {"F1", true, static_cast<std::uint32_t>(KEY_F(1)), ConsoleKey{0, 59}},
        {"F10", true, static_cast<std::uint32_t>(KEY_F(10)), ConsoleKey{0, 68}},
        {"F12", true, static_cast<std::uint32_t>(KEY_F(12)), ConsoleKey{0, 134}},
        {"mouse has no PC key", true, KEY_MOUSE, std::nullopt},
        {"Esc", false, 27, ConsoleKey{27}},
        {"digit", false, '7', ConsoleKey{'7'}},
        {"letter H is no Up", false, 'H', ConsoleKey{'H'}},
        {"Ctrl+@ is 0 then scan 3", false, 0, ConsoleKey{0, 3}},
        {"accented letter in code page 437", false, U'é', ConsoleKey{130}},
        {"character outside code page 437", false, U'€', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(consoleKeyFor(c.isKeyCode, c.value), c.key);
    }
}

TEST(KeyMap, EscapeSequencesEndByEcma48) {
    struct Case {
        std::u32string afterEscape;
        bool complete;
    };
    // Text after "[" keeps the sequence open through parameter bytes such as "1;5" and ends at a
    // final letter or '~'; a lone "[" or "O" still waits for more.
    for (const Case& c : {Case{U"", false}, Case{U"[", false}, Case{U"[1;5", false}, Case{U"[1;5A", true},
                          Case{U"[4~", true}, Case{U"O", false}, Case{U"OF", true}, Case{U"x", true},
                          Case{U"[[A", true}}) {
        SCOPED_TRACE(std::string(c.afterEscape.begin(), c.afterEscape.end()));
        EXPECT_EQ(escapeSequenceComplete(c.afterEscape), c.complete);
    }
}

}  // namespace
