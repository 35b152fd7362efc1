#pragma once

#include "console/KeyCodes.hpp"
#include "terminal/TerminalDescription.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

/// Turns the bytes a terminal sends into PC keys: the key strings of the
/// terminal's terminfo entry, the common sequences an entry may lack, UTF-8
/// characters and plain bytes. A pure function of the bytes waiting and the
/// time since the last of them arrived.
class KeyDecoder {
public:
    using Milliseconds = std::chrono::milliseconds;

    KeyDecoder(std::vector<TerminalDescription::KeyString> terminalKeys, bool utf8, Milliseconds escapeDelay);

    struct Result {
        enum Kind {
            Key,       // `key`, from the first `length` bytes
            Skip,      // the first `length` bytes are no PC key: drop them
            NeedMore,  // the bytes so far begin a key: wait for more
        };
        Kind kind;
        std::size_t length = 0;
        ConsoleKey key{0};
    };

    /// What the bytes at the front of `input` are, `sinceLastByte` after the
    /// last of them came. An Esc is only an Esc when no more of a sequence
    /// followed within the escape delay; a sequence nobody knows is read to
    /// its end and dropped, never taken for Esc and text. What the bytes
    /// are, once not NeedMore, stays so as time passes.
    Result decode(std::string_view input, Milliseconds sinceLastByte) const;

    Milliseconds escapeDelay() const { return delay; }

private:
    Result decodeEscape(std::string_view input, bool delayPassed) const;
    Result decodeCharacter(std::string_view input, bool delayPassed) const;
    const TerminalDescription::KeyString* longestMatch(std::string_view input) const;
    bool beginsSomeKey(std::string_view input) const;
    const TerminalDescription::KeyString* wholeKey(std::string_view input) const;

    std::vector<TerminalDescription::KeyString> keys;
    /// The keys whose strings no longer key's string begins with, by a hash
    /// of their strings: 1 + the key's place in `keys`, 0 where empty; the
    /// first of keys with the same string. A key's bytes are found in a
    /// probe or two, where a search through the keys in order would bring a
    /// dozen of them back into the caches at every key.
    std::vector<std::uint16_t> wholeKeys;
    std::array<bool, 256> beginsAKey{};
    bool utf8;
    Milliseconds delay;
};

/// The escape delay the user asked for in ESCDELAY (`setting`, may be null):
/// milliseconds from 0 to 10000; 25 when unset or unusable.
KeyDecoder::Milliseconds escapeDelayFrom(const char* setting);
