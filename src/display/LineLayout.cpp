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
std::uint8_t LineLayout::colourAt(std::int64_t column, char32_t character) {
    if (style == StyleOne) {
        bool before = !separatorSeen;
        separatorSeen = separatorSeen || character == U'.' || character == U',';
        return before ? White : DarkGrey;
    }
    if (column == 1) runs = styleRuns(style, character, 0);
    while (column > runs.runs[run].last) ++run;
    return static_cast<std::uint8_t>(runs.runs[run].colour & 15);
}

bool LineLayout::feed(std::string_view bytes, LineSink& sink) {
    if (utf8) {
        feedUtf8(bytes, sink);
    } else {
        // Code page 437: each byte a character, a control byte its PC glyph.
        for (std::size_t at = 0; at < bytes.size() && sink.wants(nextColumn); ++at) {
            byteAt = pieceStart + at;
            auto byte = static_cast<std::uint8_t>(bytes[at]);
            place(byte == '\t' ? Tab : cp437ToUnicode(byte), sink);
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

void LineLayout::finish(LineSink& sink) {
    if (carriedLength == 0 || !sink.wants(nextColumn)) return;
    byteAt = carriedStart;
    carriedLength = 0;
    place(Unknown, sink);
}

void LineLayout::place(char32_t character, LineSink& sink) {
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

void LineLayout::placeColumns(char32_t character, int width, LineSink& sink) {
    sink.character(nextColumn, character, width, colourAt(nextColumn, character), style > StyleDis, byteAt);
    nextColumn += width;
    markable = true;
}
