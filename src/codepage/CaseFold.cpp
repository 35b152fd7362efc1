#include "codepage/CaseFold.hpp"

char32_t foldCase(char32_t c) {
    if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + 32 : c;
    // Latin-1: À to Þ, but for ×.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Latin Extended-A: most letters come in pairs, the capital even; from
    // Ĺ to Ň and from Ÿ on the capital is odd.
    if (c >= 0x100 && c <= 0x137) return c | 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;
    // Greek: Α to Ω (no capital at U+03A2).
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    // Cyrillic: Ѐ to Џ, and А to Я.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    return c;
}
