// Feeds arbitrary bytes to the key decoder, as a terminal might send them,
// and checks what the key wait relies on: every answer takes bytes that are
// there (a key or a skip at least one), and once the escape delay has passed
// no bytes are left waiting, so that decoding always comes to an end.

#include "terminal/KeyDecoder.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The strings an xterm's keys send, as terminfo lists them.
std::vector<TerminalDescription::KeyString> xtermKeys() {
    return {{"\x1bOA", {KeyExtended, ScanUp}},    {"\x1bOB", {KeyExtended, ScanDown}},
            {"\x1b[5~", {KeyExtended, ScanPgUp}}, {"\x1b[6~", {KeyExtended, ScanPgDn}},
            {"\x1bOH", {KeyExtended, ScanHome}},  {"\x1bOF", {KeyExtended, ScanEnd}},
            {"\x1bOP", {KeyExtended, ScanF1}},    {"\x7f", {KeyBackspace}}};
}

void decodeAll(const KeyDecoder& decoder, std::string_view input, KeyDecoder::Milliseconds waited) {
    bool delayPassed = waited >= decoder.escapeDelay();
    while (!input.empty()) {
        KeyDecoder::Result result = decoder.decode(input, waited);
        if (result.kind == KeyDecoder::Result::NeedMore) {
            if (delayPassed) fail("bytes left waiting after the escape delay");
            return;
        }
        if (result.length == 0 || result.length > input.size()) fail("an answer that takes no bytes, or too many");
        input.remove_prefix(result.length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool utf8 = (data[0] & 1) != 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const KeyDecoder utf8Decoder(xtermKeys(), true, KeyDecoder::Milliseconds(25));
    static const KeyDecoder narrowDecoder(xtermKeys(), false, KeyDecoder::Milliseconds(25));
    const KeyDecoder& decoder = utf8 ? utf8Decoder : narrowDecoder;
    decodeAll(decoder, input, KeyDecoder::Milliseconds(0));
    decodeAll(decoder, input, KeyDecoder::Milliseconds(25));
    return 0;
}
