#include "display/LineLayout.hpp"

#include "codepage/CharacterWidth.hpp"
#include "codepage/Cp437.hpp"
#include "codepage/Utf8.hpp"
#include "console/Colours.hpp"

#include <algorithm>

namespace {

constexpr int TabStop = 8;
constexpr char32_t Tab = U'\t';
constexpr char32_t Unknown = U'?';

// Control characters show the PC's glyphs: a smiley for 1, a house for 127.
char32_t shown(char32_t character) {
    if (character == Tab) return Tab;
    if (character < 0x20 || character == 0x7F) return cp437ToUnicode(static_cast<std::uint8_t>(character));
    return character;
}

}  // namespace

// The colours of the styles, by column: the PC page's runs, counted in
// display columns. The ~ONE~ style is white up to and including the first
// "." or ",", which only the characters laid out so far can tell.
[[gnu::hot]] std::uint8_t LineLayout::colourAt(std::int64_t column, char32_t character) {
    if (style == StyleOne) {
        bool before = !separatorSeen;
        separatorSeen = separatorSeen || character == U'.' || character == U',';
        return before ? White : DarkGrey;
    }
    if (column == 1) runs = styleRuns(style, character, 0);
    while (column > runs.runs[run].last) ++run;
    return static_cast<std::uint8_t>(runs.runs[run].colour & 15);
}

[[gnu::hot]] bool LineLayout::feed(std::string_view bytes, LineSink& sink) {
    if (utf8) {
        feedUtf8(bytes, sink);
    } else {
        // Code page 437: each byte a character, a control byte its PC glyph.
        std::string_view rest = bytes;
        while (!rest.empty() && sink.wants(nextColumn)) {
            byteAt = pieceStart + (bytes.size() - rest.size());
            if (placePlainRun(rest, sink)) continue;
            auto byte = static_cast<std::uint8_t>(rest[0]);
            place(byte == '\t' ? Tab : cp437ToUnicode(byte), sink);
            rest.remove_prefix(1);
        }
    }
    pieceStart += bytes.size();
    return sink.wants(nextColumn);
}

void LineLayout::feedUtf8(std::string_view bytes, LineSink& sink) {
    const char* pieceBegin = bytes.data();
    completeCarried(bytes, sink);
    while (!bytes.empty() && sink.wants(nextColumn)) {
        byteAt = pieceStart + static_cast<std::uint64_t>(bytes.data() - pieceBegin);
        if (placePlainRun(bytes, sink)) continue;
        if (static_cast<unsigned char>(bytes[0]) < 0x80) {
            place(shown(static_cast<char32_t>(bytes[0])), sink);
            bytes.remove_prefix(1);
            continue;
        }
        Utf8Character next = decodeUtf8(bytes);
        if (next.incomplete) {
            carriedLength = next.length;
            carriedStart = pieceStart + static_cast<std::uint64_t>(bytes.data() - pieceBegin);
            std::copy_n(bytes.data(), next.length, carried.data());
            return;
        }
        place(next.valid ? shown(next.character) : Unknown, sink);
        bytes.remove_prefix(next.length);
    }
}

// Completes the character the last piece cut short with the first bytes of
// this one. Where they show it invalid, the bytes that cannot belong to it
// are laid out afresh.
void LineLayout::completeCarried(std::string_view& bytes, LineSink& sink) {
    std::size_t taken = 0;
    while (carriedLength > 0 && taken < bytes.size()) {
        carried[carriedLength++] = bytes[taken++];
        Utf8Character next = decodeUtf8(std::string_view(carried.data(), carriedLength));
        if (next.incomplete) continue;
        byteAt = carriedStart;
        place(next.valid ? shown(next.character) : Unknown, sink);
        taken -= carriedLength - next.length;
        carriedLength = 0;
    }
    bytes.remove_prefix(taken);
}

[[gnu::hot]] void LineLayout::finish(LineSink& sink) {
    if (carriedLength == 0 || !sink.wants(nextColumn)) return;
    byteAt = carriedStart;
    carriedLength = 0;
    place(Unknown, sink);
}

[[gnu::hot]] void LineLayout::place(char32_t character, LineSink& sink) {
    // Printable ASCII, most of most lines, takes a column everywhere.
    if (character >= U' ' && character < 0x7F) return placeColumns(character, 1, sink);
    if (character == Tab) return placeTab(sink);
    CharacterKind kind = characterKind(character);
    if (!unicode && character >= 0x80) {
        // Without Unicode every character takes a column; a mark is left out.
        if (kind == CharacterKind::Combining) return;
        kind = CharacterKind::Narrow;
    }
    switch (kind) {
    case CharacterKind::Narrow: return placeColumns(character, 1, sink);
    case CharacterKind::Wide: return placeColumns(character, 2, sink);
    case CharacterKind::Unshowable: return placeColumns(Unknown, 1, sink);
    case CharacterKind::Combining:
        // A mark with no character before it marks a blank.
        if (!markable) placeColumns(U' ', 1, sink);
        return sink.mark(character);
    }
}

void LineLayout::placeTab(LineSink& sink) {
    do {
        sink.character(nextColumn, U' ', 1, colourAt(nextColumn, U' '), style > StyleDis, byteAt);
        ++nextColumn;
    } while ((nextColumn - 1) % TabStop != 0 && sink.wants(nextColumn));
    markable = false;
}

// Printable ASCII reads the same in every reading and takes a column
// everywhere: a run of it within one colour goes to the sink at once. The
// first column decides the style's runs, and the ~ONE~ style's colour
// depends on the characters, so those take the way of one character.
[[gnu::hot]] bool LineLayout::placePlainRun(std::string_view& bytes, LineSink& sink) {
    auto plain = [](char byte) { return byte >= ' ' && byte < 0x7F; };
    if (nextColumn == 1 || style == StyleOne || !plain(bytes[0])) return false;
    while (nextColumn > runs.runs[run].last) ++run;
    std::size_t room = static_cast<std::size_t>(std::min<std::int64_t>(runs.runs[run].last - nextColumn + 1, 1 << 20));
    std::size_t length = 1;
    while (length < bytes.size() && length < room && plain(bytes[length])) ++length;
    auto colour = static_cast<std::uint8_t>(runs.runs[run].colour & 15);
    std::size_t taken = sink.plainRun(nextColumn, bytes.substr(0, length), colour, style > StyleDis, byteAt);
    nextColumn += static_cast<std::int64_t>(taken);
    markable = true;
    bytes.remove_prefix(taken);
    return true;
}

std::size_t LineSink::plainRun(std::int64_t column, std::string_view text, std::uint8_t colour, bool blink,
                               std::uint64_t byte) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto offset = static_cast<std::int64_t>(i);
        character(column + offset, static_cast<char32_t>(text[i]), 1, colour, blink, byte + i);
        if (!wants(column + offset + 1)) return i + 1;
    }
    return text.size();
}

[[gnu::hot]] void LineLayout::placeColumns(char32_t character, int width, LineSink& sink) {
    sink.character(nextColumn, character, width, colourAt(nextColumn, character), style > StyleDis, byteAt);
    nextColumn += width;
    markable = true;
}
