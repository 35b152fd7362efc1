#pragma once

// Finds where lines end in a text fed to it piece by piece, at the speed of
// memchr: a CR ends a line in the PC's reading, an LF right after it
// belonging to the break; an LF ends one with Unix line ends. Each line is
// told with where it starts, how long it is, and its first bytes, enough to
// tell a marker line.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

struct FoundLine {
    std::uint64_t start;      // offset of its first byte
    std::uint64_t length;     // bytes before its break
    std::string_view prefix;  // its first bytes, at most LineSplitter::PrefixLength
};

class LineSplitter {
public:
    /// Longer than any marker, so that a prefix equal to a marker is the whole line.
    static constexpr std::size_t PrefixLength = 16;

    LineSplitter(bool carriageReturnBreaks, std::uint64_t offset)
        : breakByte(carriageReturnBreaks ? '\r' : '\n'),
          carriageReturnBreaks(carriageReturnBreaks),
          position(offset),
          lineStart(offset) {}

    /// Offset of the next byte to feed.
    std::uint64_t offset() const { return position; }
    /// Whether the next byte fed begins a line.
    bool atLineStart() const { return lineLength == 0 && prefixLength == 0 && !lineFeedMayFollow; }
    /// Passes over `count` bytes of whole lines, counted elsewhere: the next
    /// byte after them begins a line.
    void passOver(std::size_t count) {
        position += count;
        lineStart = position;
    }

    /// Feeds the bytes that follow those fed before, calling `found` for each
    /// line that ends in them. `found` returns false to stop at once: then
    /// the bytes taken are returned, and feeding goes on from there. Where
    /// given, `piece` gets each run of a line's bytes, in order, before the
    /// line is found: a line of any length passes in pieces.
    template <typename Found, typename Piece>
    std::size_t feed(std::string_view bytes, Found&& found, Piece&& piece);
    template <typename Found>
    std::size_t feed(std::string_view bytes, Found&& found) {
        return feed(bytes, found, [](std::string_view) {});
    }

    /// The text ended: a line in progress ends with it. A break at the very
    /// end of the text adds no empty line.
    template <typename Found>
    void finish(Found&& found) {
        if (lineLength > 0) found(FoundLine{lineStart, lineLength, std::string_view(prefix.data(), prefixLength)});
        lineLength = 0;
    }

private:
    // The start of a line that goes on past the bytes fed is kept.
    void keepPrefix(const char* lineBytes, std::size_t count) {
        std::size_t taken = std::min(count, PrefixLength - prefixLength);
        std::memcpy(prefix.data() + prefixLength, lineBytes, taken);
        prefixLength += taken;
    }

    char breakByte;
    bool carriageReturnBreaks;
    std::uint64_t position;
    std::uint64_t lineStart;
    std::uint64_t lineLength = 0;
    std::array<char, PrefixLength> prefix{};
    std::size_t prefixLength = 0;
    /// A CR ended the bytes fed last: an LF first in the next belongs to its break.
    bool lineFeedMayFollow = false;
};

template <typename Found, typename Piece>
std::size_t LineSplitter::feed(std::string_view bytes, Found&& found, Piece&& piece) {
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    std::size_t at = 0;
    if (lineFeedMayFollow && size > 0) {
        lineFeedMayFollow = false;
        if (data[0] == '\n') {
            at = 1;
            lineStart = position + 1;
        }
    }
    while (at < size) {
        const char* from = data + at;
        auto* breakAt = static_cast<const char*>(std::memchr(from, breakByte, size - at));
        std::size_t segment = breakAt ? static_cast<std::size_t>(breakAt - from) : size - at;
        bool startsHere = lineLength == 0 && prefixLength == 0;
        if (segment > 0) piece(std::string_view(from, segment));
        if (!breakAt) {
            keepPrefix(from, segment);
            lineLength += segment;
            at = size;
            break;
        }
        std::string_view lineBegins = startsHere
                                          ? std::string_view(from, std::min(segment, PrefixLength))
                                          : (keepPrefix(from, segment), std::string_view(prefix.data(), prefixLength));
        FoundLine line{lineStart, lineLength + segment, lineBegins};
        at += segment + 1;
        if (carriageReturnBreaks) {
            if (at < size && data[at] == '\n') ++at;
            lineFeedMayFollow = at == size;
        }
        lineStart = position + at;
        lineLength = 0;
        prefixLength = 0;
        if (!found(line)) {
            position += at;
            return at;
        }
    }
    position += size;
    return size;
}
