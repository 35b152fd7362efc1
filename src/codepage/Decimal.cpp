/*
 * Digits are written backwards into a 24-byte scratch buffer, then copied to the front of into.
 */
#include "codepage/Decimal.hpp"

#include <cstring>

[[gnu::hot]] std::size_t putDecimal(char* into, std::int64_t number) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* begin = decimalDigits(number, end);
    auto count = static_cast<std::size_t>(end - begin);
    std::memcpy(into, begin, count);
    return count;
}
