// Fills arbitrary patterns, as a terminfo entry might hold them, with
// arbitrary parameters: under the sanitizers, no overflow, no read past the
// pattern, no stack out of bounds; and the same answer every time.

#include "terminal/Terminfo.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
