/*
 * Decodes the text a character at a time, copying printable characters whole and writing each byte
 * of a control character or of a bad or cut-off sequence as an octal escape.
 */
#include "codepage/VisibleText.hpp"

#include "codepage/Utf8.hpp"

#include <cstdio>

namespace {

void appendOctal(std::string& out, unsigned char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
    out += escaped;
}

bool isControl(char32_t character) { return character < 0x20 || (character >= 0x7F && character < 0xA0); }

}  // namespace

std::string visibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        Utf8Character next = decodeUtf8(text);
        if (next.valid && !isControl(next.character)) {
            out.append(text.substr(0, next.length));
        } else {
            for (std::size_t i = 0; i < next.length; ++i) appendOctal(out, static_cast<unsigned char>(text[i]));
        }
        // The length is at least one for text that is not empty, so the loop always ends.
        text.remove_prefix(next.length);
    }
    return out;
}
