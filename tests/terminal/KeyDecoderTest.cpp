/*
 * Tests KeyDecoder, which turns the bytes read from a terminal into PC console keys. Each decode
 * call gives one of three results: Key with the number of bytes used; NeedMore while the bytes
 * could still become a key before the escape delay passes; or Skip with the number of bytes to
 * drop. The cases use an xterm-like key list, UTF-8 and a 25 ms delay. escapeDelayFrom is checked
 * on settings that are valid and settings that are not.
 */
#include "terminal/KeyDecoder.hpp"

#include <gtest/gtest.h>

namespace {

using Result = KeyDecoder::Result;
using Milliseconds = KeyDecoder::Milliseconds;

// An extended key is KeyExtended followed by the scan code.
constexpr ConsoleKey extended(std::uint8_t scan) { return ConsoleKey{KeyExtended, scan}; }

// Key strings as an xterm entry lists them, in keypad mode.
std::vector<TerminalDescription::KeyString> xtermKeys() {
    // Only the keypad-mode strings are listed. Cursor-mode "\x1b[B" is absent, so the Down case
    // below shows that common sequences are still recognised.
    return {{"\x1bOA", extended(ScanUp)},      {"\x1bOB", extended(ScanDown)}, {"\x1b[5~", extended(ScanPgUp)},
            {"\x1b[6~", extended(ScanPgDn)},   {"\x1bOH", extended(ScanHome)}, {"\x1bOF", extended(ScanEnd)},
            {"\x7f", ConsoleKey{KeyBackspace}}};
}

TEST(KeyDecoder, TurnsBytesIntoPcKeys) {
    struct Case {
        const char* name;
        std::string input;
        int sinceLastByte;
        Result::Kind kind;
        std::size_t length;
        ConsoleKey key;
    };
    // Expectations use raw scan numbers: "\x1bOB" maps to ScanDown in the list yet must give
    // extended(80). An Esc with 10 ms since the last byte is under the 25 ms delay, so it needs
    // more bytes; at 25 ms it becomes an Esc of one byte.
    const Case cases[] = {
        {"terminfo's Down", "\x1bOB", 0, Result::Key, 3, extended(80)},
        {"Down in cursor mode, which the entry lacks", "\x1b[B", 0, Result::Key, 3, extended(80)},
        {"PgDn", "\x1b[6~", 0, Result::Key, 4, extended(81)},
        {"End as the Linux console sends it", "\x1b[4~", 0, Result::Key, 4, extended(79)},
        {"F1 as the Linux console sends it", "\x1b[[A", 0, Result::Key, 4, extended(59)},
        {"one key of two", "\x1bOA\x1bOB", 0, Result::Key, 3, extended(72)},
        {"Esc waits for the escape delay", "\x1b", 10, Result::NeedMore, 0, {}},
        {"Esc after the escape delay", "\x1b", 25, Result::Key, 1, ConsoleKey{27}},
        {"Esc twice: the first is an Esc", "\x1b\x1b", 0, Result::Key, 1, ConsoleKey{27}},
        {"Esc, then PgDn at once", "\x1b\x1b[6~", 0, Result::Key, 1, ConsoleKey{27}},
        {"half a key waits", "\x1b[6", 0, Result::NeedMore, 0, {}},
        {"an unknown sequence is dropped whole", "\x1b[1;5D", 0, Result::Skip, 6, {}},
        {"an unknown sequence waits for its end", "\x1b[1;5", 0, Result::NeedMore, 0, {}},
        {"a cut-off sequence is dropped after the delay", "\x1b[1;5", 30, Result::Skip, 5, {}},
        {"Alt and a key is no Esc", "\x1bx", 0, Result::Skip, 2, {}},
        {"a digit", "7", 0, Result::Key, 1, ConsoleKey{'7'}},
        {"the letter H is no Up", "H", 0, Result::Key, 1, ConsoleKey{'H'}},
        {"terminfo's Backspace", "\x7f", 0, Result::Key, 1, ConsoleKey{8}},
        {"Ctrl+@ is 0 then scan 3", std::string(1, '\0'), 0, Result::Key, 1, extended(3)},
        {"an accented letter in code page 437", "\xc3\xa9", 0, Result::Key, 2, ConsoleKey{130}},
        {"a character code page 437 lacks, for the prompt",
         "\xe2\x82\xac",
         0,
         Result::Key,
         3,
         {KeyExtended, ScanOtherCharacter, U'€'}},
        {"half a character waits", "\xc3", 0, Result::NeedMore, 0, {}},
        {"half a character is dropped after the delay", "\xc3", 30, Result::Skip, 1, {}},
        {"a stray continuation byte", "\x80z", 0, Result::Skip, 1, {}},
    };
    // The true flag reads input as UTF-8; the test below passes false and gets no keys from bytes
    // above 127.
    KeyDecoder decoder(xtermKeys(), true, Milliseconds(25));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result result = decoder.decode(c.input, Milliseconds(c.sinceLastByte));
        EXPECT_EQ(result.kind, c.kind);
        // A NeedMore result would change once the delay passes, so its length is not checked and
        // it is left out of the check against the later decode.
        if (c.kind == Result::NeedMore) continue;
        EXPECT_EQ(result.length, c.length);
        if (c.kind == Result::Key) {
            EXPECT_EQ(result.key, c.key);
        }
        // The terminal reads the clock only for bytes that may begin a key:
        // what they are, once decided, must not change with time.
        Result later = decoder.decode(c.input, Milliseconds(c.sinceLastByte + 100));
        // For example, the lone Esc decided at 25 ms must still be an Esc of length 1 at 125 ms.
        EXPECT_EQ(later.kind, result.kind);
        EXPECT_EQ(later.length, result.length);
        EXPECT_EQ(later.key, result.key);
    }
}

TEST(KeyDecoder, OutsideUtf8BytesAbove127AreNoKeys) {
    KeyDecoder decoder(xtermKeys(), false, Milliseconds(25));
    // Without UTF-8, the byte 0xE9 is dropped alone.
    Result result = decoder.decode("\xe9", Milliseconds(0));
    EXPECT_EQ(result.kind, Result::Skip);
    EXPECT_EQ(result.length, 1u);
}

// A terminal's own string wins over the common sequence it shares; a string
// that begins a longer key's string is a key only once the delay has passed.
TEST(KeyDecoder, TheTerminalsOwnStringsComeFirst) {
    // Here "\x1b[4~" is this terminal's Home, though the Linux console sends it for End.
    // "\x1b[8~", which this list lacks, still gives End. "\x1bOA" begins "\x1bOA5", so it waits at
    // 0 ms but is Up at 30 ms.
    KeyDecoder decoder({{"\x1b[4~", extended(ScanHome)}, {"\x1bOA", extended(ScanUp)}, {"\x1bOA5", extended(ScanF10)}},
                       true, Milliseconds(25));
    EXPECT_EQ(decoder.decode("\x1b[4~", Milliseconds(0)).key, extended(ScanHome));
    EXPECT_EQ(decoder.decode("\x1b[8~", Milliseconds(0)).key, extended(ScanEnd));
    EXPECT_EQ(decoder.decode("\x1bOA5", Milliseconds(0)).key, extended(ScanF10));
    EXPECT_EQ(decoder.decode("\x1bOA", Milliseconds(0)).kind, Result::NeedMore);
    Result up = decoder.decode("\x1bOA", Milliseconds(30));
    EXPECT_EQ(up.kind, Result::Key);
    EXPECT_EQ(up.key, extended(ScanUp));
}

TEST(KeyDecoder, EscapeDelayFromTheEnvironment) {
    struct Case {
        const char* setting;
        int milliseconds;
    };
    // Only whole decimal numbers from 0 to 10000 are taken. Unset, empty, negative, trailing
    // letters or anything above 10000 gives the 25 ms default; for example, "10001" gives 25.
    for (Case c : {Case{nullptr, 25}, Case{"", 25}, Case{"abc", 25}, Case{"-5", 25}, Case{"12x", 25}, Case{"0", 0},
                   Case{"100", 100}, Case{"10000", 10000}, Case{"10001", 25}, Case{"99999999999", 25}}) {
        // An unset setting is traced as "(unset)" rather than as a null string.
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        EXPECT_EQ(escapeDelayFrom(c.setting), Milliseconds(c.milliseconds));
    }
}

}  // namespace
