/*
 * Decodes and encodes UTF-8 one character at a time. utf8Length judges a lead byte, and decodeUtf8
 * checks each continuation byte against its allowed range. A character cut off by the end of the
 * text is reported apart from a broken one.
 */
#include "codepage/Utf8.hpp"

std::size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

Utf8Character decodeUtf8(std::string_view text) {
    // text must not be empty: its first byte is read unchecked.
    auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = utf8Length(lead);
    if (length == 1) return {lead, 1, true};
    // Bytes 80 to C1 and F5 to FF cannot lead, so one byte is consumed and the result is not
    // valid.
    if (length == 0) return {0, 1};
    // The second byte's range shuts out overlong forms (E0, F0), surrogates
    // (ED) and what lies past U+10FFFF (F4).
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    // 0x7F >> length keeps only the lead's payload bits. For E2 82 AC this gives 0x2, then 0x82,
    // then 0x20AC.
    char32_t character = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // Running out of text mid-character returns the bytes seen so far, with the last flag set
        // rather than marking a bad byte.
        if (i == text.size()) return {0, i, false, true};
        auto next = static_cast<unsigned char>(text[i]);
        if (next < low || next > high) return {0, i};
        character = character << 6 | (next & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {character, length, true};
}

// out needs room for four bytes.
std::size_t encodeUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

void appendUtf8(std::string& text, char32_t character) {
    char bytes[4];
    text.append(bytes, encodeUtf8(character, bytes));
}
