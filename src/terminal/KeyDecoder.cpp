#include "terminal/KeyDecoder.hpp"

#include "codepage/Cp437.hpp"
#include "codepage/Hash.hpp"
#include "codepage/Utf8.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char Escape = '\x1b';
constexpr int DefaultEscapeDelay = 25;
constexpr int LongestEscapeDelay = 10000;

using KeyString = TerminalDescription::KeyString;

constexpr ConsoleKey extended(std::uint8_t scan) { return ConsoleKey{KeyExtended, scan}; }

// What terminals send that their terminfo entry may not list: the keys in
// cursor mode and in keypad mode, xterm's and rxvt's Home and End, the vt220
// editing keys, the function keys of xterm and of the Linux console.
// clang-format off
const KeyString commonSequences[] = {
    {"\x1b[A", extended(ScanUp)},     {"\x1b[B", extended(ScanDown)},     {"\x1b[C", extended(ScanRight)},
    {"\x1b[D", extended(ScanLeft)},   {"\x1bOA", extended(ScanUp)},       {"\x1bOB", extended(ScanDown)},
    {"\x1bOC", extended(ScanRight)},  {"\x1bOD", extended(ScanLeft)},     {"\x1b[H", extended(ScanHome)},
    {"\x1b[F", extended(ScanEnd)},    {"\x1bOH", extended(ScanHome)},     {"\x1bOF", extended(ScanEnd)},
    {"\x1b[E", extended(ScanKeypadCentre)}, {"\x1bOE", extended(ScanKeypadCentre)},
    {"\x1b[1~", extended(ScanHome)},  {"\x1b[2~", extended(ScanInsert)},  {"\x1b[3~", extended(ScanDelete)},
    {"\x1b[4~", extended(ScanEnd)},   {"\x1b[5~", extended(ScanPgUp)},    {"\x1b[6~", extended(ScanPgDn)},
    {"\x1b[7~", extended(ScanHome)},  {"\x1b[8~", extended(ScanEnd)},     {"\x1b[Z", extended(ScanShiftTab)},
    {"\x1bOP", extended(ScanF1)},     {"\x1bOQ", extended(ScanF1 + 1)},   {"\x1bOR", extended(ScanF1 + 2)},
    {"\x1bOS", extended(ScanF1 + 3)}, {"\x1b[11~", extended(ScanF1)},     {"\x1b[12~", extended(ScanF1 + 1)},
    {"\x1b[13~", extended(ScanF1 + 2)}, {"\x1b[14~", extended(ScanF1 + 3)}, {"\x1b[15~", extended(ScanF1 + 4)},
    {"\x1b[17~", extended(ScanF1 + 5)}, {"\x1b[18~", extended(ScanF1 + 6)}, {"\x1b[19~", extended(ScanF1 + 7)},
    {"\x1b[20~", extended(ScanF1 + 8)}, {"\x1b[21~", extended(ScanF10)},    {"\x1b[23~", extended(ScanF11)},
    {"\x1b[24~", extended(ScanF12)},  {"\x1b[[A", extended(ScanF1)},     {"\x1b[[B", extended(ScanF1 + 1)},
    {"\x1b[[C", extended(ScanF1 + 2)}, {"\x1b[[D", extended(ScanF1 + 3)}, {"\x1b[[E", extended(ScanF1 + 4)},
};
// clang-format on

bool isCsiParameterOrIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x3F; }
bool isFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// How long the ECMA-48 sequence at the front of `input` is: ESC [ with
// parameters up to a final byte, ESC O and one character, ESC and one
// character (Alt and a key). 0 while it is not complete; where a byte that
// cannot belong to it comes first, the sequence ends before that byte.
std::size_t sequenceLength(std::string_view input) {
    if (input.size() < 2) return 0;
    if (input[1] == 'O') return input.size() >= 3 ? 3 : 0;
    if (input[1] != '[') return 2;
    for (std::size_t i = 2; i < input.size(); ++i) {
        auto c = static_cast<unsigned char>(input[i]);
        if (isFinalByte(c)) return i + 1;
        if (!isCsiParameterOrIntermediate(c)) return i;
    }
    return 0;
}

// A key's string most often differs from others in its last bytes.
std::size_t hashOf(std::string_view bytes) {
    std::uint64_t hash = hashOfText(bytes);
    return hash ^ (hash >> 32);
}

// Most keys' strings begin with Esc: the byte after it tells most apart at
// a glance, before the strings are compared whole.
bool secondBytesDiffer(std::string_view sequence, std::string_view input) {
    return sequence.size() > 1 && input.size() > 1 && sequence[1] != input[1];
}

}  // namespace

KeyDecoder::Milliseconds escapeDelayFrom(const char* setting) {
    if (setting == nullptr || *setting == '\0' || std::strspn(setting, "0123456789") != std::strlen(setting) ||
        std::strlen(setting) > 5) {
        return KeyDecoder::Milliseconds(DefaultEscapeDelay);
    }
    long value = std::strtol(setting, nullptr, 10);
    return KeyDecoder::Milliseconds(value <= LongestEscapeDelay ? value : DefaultEscapeDelay);
}

KeyDecoder::KeyDecoder(std::vector<KeyString> terminalKeys, bool utf8, Milliseconds escapeDelay)
    : keys(std::move(terminalKeys)), utf8(utf8), delay(escapeDelay) {
    // The terminal's own strings come first, so that they win a tie.
    keys.insert(keys.end(), std::begin(commonSequences), std::end(commonSequences));
    for (const KeyString& key : keys) {
        if (!key.sequence.empty()) beginsAKey[static_cast<unsigned char>(key.sequence[0])] = true;
    }
    // In the order of their strings, the strings that begin with a string
    // sort right after it: those that no longer string begins with are found.
    std::vector<std::size_t> sorted(keys.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    auto text = [this](std::size_t index) -> const std::string& { return keys[index].sequence; };
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return text(a) < text(b); });
    std::size_t tableSize = std::bit_ceil(std::max<std::size_t>(keys.size() * 2, 16));
    wholeKeys.assign(tableSize, 0);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::string& sequence = text(sorted[i]);
        bool sameAsBefore = i > 0 && text(sorted[i - 1]) == sequence;
        bool beginsLonger = false;
        for (std::size_t j = i + 1; j < sorted.size() && text(sorted[j]).starts_with(sequence); ++j) {
            if (text(sorted[j]).size() > sequence.size()) beginsLonger = true;
        }
        if (sequence.empty() || sameAsBefore || beginsLonger || sorted[i] >= UINT16_MAX) continue;
        std::size_t slot = hashOf(sequence) & (tableSize - 1);
        while (wholeKeys[slot] != 0) slot = (slot + 1) & (tableSize - 1);
        wholeKeys[slot] = static_cast<std::uint16_t>(sorted[i] + 1);
    }
}

// The bytes waiting are most often the string of one key, whole: found at
// once, where no longer key's string begins with them.
[[gnu::hot]] const KeyString* KeyDecoder::wholeKey(std::string_view input) const {
    std::size_t mask = wholeKeys.size() - 1;
    for (std::size_t slot = hashOf(input) & mask; wholeKeys[slot] != 0; slot = (slot + 1) & mask) {
        const KeyString& key = keys[wholeKeys[slot] - 1];
        if (key.sequence == input) return &key;
    }
    return nullptr;
}

const KeyString* KeyDecoder::longestMatch(std::string_view input) const {
    const KeyString* best = nullptr;
    for (const KeyString& key : keys) {
        if (secondBytesDiffer(key.sequence, input)) continue;
        if (input.starts_with(key.sequence) && (!best || key.sequence.size() > best->sequence.size())) best = &key;
    }
    return best;
}

bool KeyDecoder::beginsSomeKey(std::string_view input) const {
    for (const KeyString& key : keys) {
        if (secondBytesDiffer(key.sequence, input)) continue;
        if (key.sequence.size() > input.size() && std::string_view(key.sequence).starts_with(input)) return true;
    }
    return false;
}

[[gnu::hot]] KeyDecoder::Result KeyDecoder::decode(std::string_view input, Milliseconds sinceLastByte) const {
    if (input.empty()) return {Result::NeedMore};
    if (const KeyString* key = wholeKey(input)) return {Result::Key, input.size(), key->key};
    bool delayPassed = sinceLastByte >= delay;
    if (input[0] == Escape) return decodeEscape(input, delayPassed);
    return decodeCharacter(input, delayPassed);
}

KeyDecoder::Result KeyDecoder::decodeEscape(std::string_view input, bool delayPassed) const {
    const KeyString* match = longestMatch(input);
    if (beginsSomeKey(input) && !delayPassed) return {Result::NeedMore};
    if (match) return {Result::Key, match->sequence.size(), match->key};
    if (input.size() == 1) return delayPassed ? Result{Result::Key, 1, ConsoleKey{KeyEsc}} : Result{Result::NeedMore};
    // Esc pressed twice: the first one is a key of its own.
    if (input[1] == Escape) return {Result::Key, 1, ConsoleKey{KeyEsc}};
    std::size_t length = sequenceLength(input);
    if (length > 0) return {Result::Skip, length};
    return delayPassed ? Result{Result::Skip, input.size()} : Result{Result::NeedMore};
}

KeyDecoder::Result KeyDecoder::decodeCharacter(std::string_view input, bool delayPassed) const {
    auto lead = static_cast<unsigned char>(input[0]);
    if (beginsAKey[lead]) {
        if (const KeyString* match = longestMatch(input)) return {Result::Key, match->sequence.size(), match->key};
    }
    // Ctrl+@ types byte 0, which a PC keyboard sends as 0 with scan code 3.
    if (lead == 0) return {Result::Key, 1, extended(ScanCtrlAt)};
    if (lead < 0x80) return {Result::Key, 1, ConsoleKey{lead}};
    if (!utf8) return {Result::Skip, 1};
    Utf8Character character = decodeUtf8(input);
    if (character.incomplete) return delayPassed ? Result{Result::Skip, input.size()} : Result{Result::NeedMore};
    if (!character.valid) return {Result::Skip, character.length};
    if (auto byte = unicodeToCp437(character.character)) return {Result::Key, character.length, ConsoleKey{*byte}};
    // A character the PC's keyboard could not type, for the Linux view's prompt.
    if (character.character >= 0xA0) {
        return {Result::Key, character.length, ConsoleKey{KeyExtended, ScanOtherCharacter, character.character}};
    }
    return {Result::Skip, character.length};
}
