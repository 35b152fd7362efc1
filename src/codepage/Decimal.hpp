#pragma once

#include <cstddef>
#include <cstdint>

/// The decimal digits of `number`, and its sign, written back from `end`
/// (at most 20 characters); returns where they begin. Inline and short: the
/// status row and the terminal's cursor moves say numbers at every key, and
/// the library's conversion, inlined, is a good part of the code a key runs.
inline char* decimalDigits(std::int64_t number, char* end) {
    std::uint64_t rest = number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    do {
        *--end = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (number < 0) *--end = '-';
    return end;
}

/// `number` in decimal digits at `into`, which has room for 20; returns how
/// many. Out of line: one copy of the code for every number a key says.
std::size_t putDecimal(char* into, std::int64_t number);
