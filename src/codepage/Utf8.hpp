#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// One character read from the front of UTF-8 text, strictly: no overlong
/// forms, no surrogates, nothing past U+10FFFF.
struct Utf8Character {
    char32_t character = 0;  // when `valid`
    /// The bytes it takes; for an invalid sequence the bytes that cannot
    /// begin a valid one (at least one), for an incomplete one all there are.
    std::size_t length = 0;
    bool valid = false;
    /// The text ended inside a character that more bytes could complete.
    bool incomplete = false;
};

/// The character at the front of `text`, which must not be empty.
Utf8Character decodeUtf8(std::string_view text);

/// How many bytes the UTF-8 character that `lead` begins takes: 1 for ASCII,
/// 2 to 4 for a lead byte, 0 for a byte that begins no character.
std::size_t utf8Length(unsigned char lead);

/// Writes `character` in UTF-8 to `out`, which has room for 4 bytes; returns
/// how many it took.
std::size_t encodeUtf8(char32_t character, char* out);

/// Appends `character` to `text` in UTF-8.
void appendUtf8(std::string& text, char32_t character);
