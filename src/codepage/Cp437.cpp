#include "codepage/Cp437.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Code page 437 from byte 128 on.
// clang-format off
constexpr std::array<char32_t, 128> upperHalf = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

// The PC's glyphs for the control bytes 0 to 31.
// clang-format off
constexpr std::array<char32_t, 32> controlGlyphs = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};
// clang-format on

constexpr std::uint8_t Delete = 127;

// The VT100 line-drawing letter for each box-drawing byte from 176 to 223, 0 for none.
// clang-format off
constexpr std::array<char, 48> lineDrawing = {
    'a', 'a', 'a', 'x', 'u', 'u', 'u', 'k', 'k', 'u', 'x', 'k', 'j', 'j', 'j', 'k',  // 176-191
    'm', 'v', 'w', 't', 'q', 'n', 't', 't', 'm', 'l', 'v', 'w', 't', 'q', 'n', 'v',  // 192-207
    'v', 'w', 'w', 'm', 'm', 'l', 'l', 'n', 'n', 'j', 'l', '0', 0,   0,   0,   0,    // 208-223
};
// clang-format on
constexpr std::uint8_t FirstLineDrawing = 176;

}  // namespace

[[gnu::hot]] char32_t cp437ToUnicode(std::uint8_t byte) {
    if (byte < controlGlyphs.size()) return controlGlyphs[byte];
    if (byte == Delete) return U'⌂';
    // Byte 128 is upperHalf[0]. Bytes 32 to 126 fall through and are their own characters.
    if (byte >= 128) return upperHalf[byte - 128];
    return byte;
}

std::optional<std::uint8_t> unicodeToCp437(char32_t character) {
    // Printable ASCII maps to itself without touching the table.
    if (character >= U' ' && character < Delete) return static_cast<std::uint8_t>(character);
    // Every byte's glyph, in the order of the characters, to look them up.
    static const auto byCharacter = [] {
        // Byte 0 shows as a space, like byte 32, so the table leaves it out; a space is caught
        // above and maps back to 32.
        std::array<std::pair<char32_t, std::uint8_t>, 255> table;
        for (int byte = 1; byte < 256; ++byte) {
            table[byte - 1] = {cp437ToUnicode(static_cast<std::uint8_t>(byte)), static_cast<std::uint8_t>(byte)};
        }
        // Pairs sort by character, then byte. So lower_bound with byte 0 lands on the lowest byte
        // that shows the character, if several bytes show it.
        std::sort(table.begin(), table.end());
        return table;
    }();
    auto found =
        std::lower_bound(byCharacter.begin(), byCharacter.end(), std::pair<char32_t, std::uint8_t>{character, 0});
    if (found != byCharacter.end() && found->first == character) return found->second;
    return std::nullopt;
}

NarrowGlyph narrowGlyph(std::uint8_t byte) {
    if (byte >= ' ' && byte < Delete) return {static_cast<char>(byte)};
    // Bytes 176 to 223 index lineDrawing from 0; byte 196, for example, is index 20, 'q'. Entries
    // that hold 0 (bytes 220 to 223) fall through to "?".
    if (byte >= FirstLineDrawing && byte < FirstLineDrawing + lineDrawing.size()) {
        char letter = lineDrawing[byte - FirstLineDrawing];
        if (letter != 0) return {letter, true};
    }
    return {'?'};
}
