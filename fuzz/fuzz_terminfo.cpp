// Fills arbitrary patterns, as a terminfo entry might hold them, with
// arbitrary parameters, and reads arbitrary bytes as a compiled entry (a
// TERMINFO folder may hold anything): under the sanitizers, no overflow, no
// read past the bytes, no stack out of bounds; and the same answer every time.

#include "terminal/Terminfo.hpp"
#include "terminal/TerminfoEntry.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void readAsEntry(std::string_view bytes) {
    std::optional<TerminfoEntry> entry = TerminfoEntry::parse(std::string(bytes));
    if (!entry) return;
    std::size_t seen = 0;
    for (std::size_t index = 0; index < 600; ++index) {
        seen += entry->flag(index) + static_cast<std::size_t>(entry->number(index)) + 1 + entry->string(index).size();
    }
    if (seen == static_cast<std::size_t>(-1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readAsEntry(std::string_view(reinterpret_cast<const char*>(data), size));
    if (size < 8) return 0;
    int first = 0;
    int second = 0;
    std::memcpy(&first, data, sizeof first);
    std::memcpy(&second, data + 4, sizeof second);
    std::string_view pattern(reinterpret_cast<const char*>(data) + 8, size - 8);
    std::optional<std::string> once = fillPattern(pattern, first, second);
    if (once != fillPattern(pattern, first, second)) {
        std::fputs("the same pattern filled in two ways\n", stderr);
        std::abort();
    }
    return 0;
}
