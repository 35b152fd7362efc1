#include "document/LineReader.hpp"

#include "codepage/Cp437.hpp"
#include "codepage/Utf8.hpp"
#include "document/PlainLines.hpp"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

namespace {

// Lines are read in small reads, so that a document of short lines fills
// little of the buffer; the rest of an over-long line is skipped in reads as
// large as `cat` makes.
constexpr std::size_t LineRead = 8 * 1024;

bool isAscii(const char* from, const char* last) {
    std::uint64_t highBits = 0;
    for (; last - from >= 8; from += 8) {
        std::uint64_t word;
        std::memcpy(&word, from, sizeof word);
        highBits |= word;
    }
    for (; from != last; ++from) highBits |= static_cast<unsigned char>(*from);
    return (highBits & 0x8080808080808080ull) == 0;
}

}  // namespace

// Where the line stops within [from, last): at its break, at a Ctrl-Z, or at `last`.
const char* LineReader::lineStop(const char* from, const char* last) const {
    auto length = static_cast<std::size_t>(last - from);
    auto* stop = static_cast<const char*>(std::memchr(from, lineBreak, length));
    if (stop) length = static_cast<std::size_t>(stop - from);
    if (auto* endOfText = static_cast<const char*>(std::memchr(from, EndOfText, length))) return endOfText;
    return stop ? stop : last;
}

std::array<char, 128 * 1024>& readBuffer() {
    static std::array<char, 128 * 1024> buffer;
    return buffer;
}

LineReader::LineReader(ByteSource& source, bool unixLineEnds)
    : source(source),
      lineBreak(unixLineEnds ? char(LineFeed) : char(CarriageReturn)),
      otherBreak(unixLineEnds ? char(CarriageReturn) : char(LineFeed)),
      buffer(readBuffer()) {}

// Makes sure at least one byte is buffered; false at the end or after a failure,
// which the loader then sees as the end of the text.
bool LineReader::fill() {
    if (begin < end) return true;
    if (exhausted) return false;
    ReadResult result = source.read(std::span(buffer).first(skipping ? buffer.size() : LineRead));
    if (result.failure) failed = result.failure;
    exhausted = result.count == 0;
    begin = 0;
    end = result.count;
    return !exhausted;
}

// Passes over `count` bytes of the line, counting the editor's line breaks in them.
void LineReader::take(std::size_t count) {
    const char* from = buffer.data() + begin;
    const char* last = from + count;
    // The other break is rare: memchr passes over the bytes between them fast.
    while (auto* found =
               static_cast<const char*>(std::memchr(from, otherBreak, static_cast<std::size_t>(last - from)))) {
        ++nextEditorLine;
        from = found + 1;
    }
    length += count;
    begin += count;
}

void LineReader::readLine(LineText& line) {
    line.length = 0;
    length = 0;
    lineStart = nextEditorLine;
    while (fill()) {
        std::size_t room = LineText::Capacity - line.length;
        const char* from = buffer.data() + begin;
        const char* last = from + std::min(room, end - begin);
        const char* stop = lineStop(from, last);
        nonAsciiKept = nonAsciiKept || !isAscii(from, stop);
        std::copy(from, stop, line.bytes.data() + line.length);
        line.length += static_cast<std::uint8_t>(stop - from);
        take(static_cast<std::size_t>(stop - from));
        if (stop != last) return endLine(stop);
        if (line.length == LineText::Capacity) return skipRestOfLine();
    }
}

// The line is full: skip to its break without looking at each byte twice.
void LineReader::skipRestOfLine() {
    while (fill()) {
        const char* from = buffer.data() + begin;
        std::size_t left = end - begin;
        const char* breakAt = lineStop(from, from + left);
        if (breakAt != from + left) {
            skipping = false;
            take(static_cast<std::size_t>(breakAt - from));
            return endLine(breakAt);
        }
        take(left);
        skipping = true;
    }
}

// A CR ends the line, and an LF right after it belongs to the break; where
// lines end with LF alone, an LF ends it. A 26 ends the text and stays
// unread, so that `textEnded` sees it.
void LineReader::endLine(const char* breakAt) {
    begin = static_cast<std::size_t>(breakAt - buffer.data());
    if (*breakAt == EndOfText) return;
    ++begin;
    ++nextEditorLine;
    carriageReturnSeen = carriageReturnSeen || *breakAt == CarriageReturn;
    if (lineBreak == char(CarriageReturn) && fill() && buffer[begin] == char(LineFeed)) ++begin;
}

std::int64_t LineReader::skipLines() {
    std::int64_t lines = 0;
    bool carriageReturnLast = false;
    bool lineBegun = false;  // bytes of a line passed, its break not yet
    skipping = true;
    while (fill() && buffer[begin] != EndOfText) {
        const char* from = buffer.data() + begin;
        auto* endOfText = static_cast<const char*>(std::memchr(from, EndOfText, end - begin));
        std::string_view piece(from, endOfText ? static_cast<std::size_t>(endOfText - from) : end - begin);
        // An LF right after a CR belongs to the CR's break in the PC's reading.
        bool feedTaken = lineBreak == char(CarriageReturn) && carriageReturnLast && piece.front() == char(LineFeed);
        BreakCount breaks = countBreaks(piece, carriageReturnLast);
        bool pcReading = lineBreak == char(CarriageReturn);
        lines += pcReading ? breaks.carriageReturns : breaks.lineFeeds;
        nextEditorLine += breaks.carriageReturns + breaks.lineFeeds - (pcReading ? breaks.pairs : 0);
        std::size_t lastBreak = piece.rfind(lineBreak);
        if (lastBreak == std::string_view::npos) {
            lineBegun = lineBegun || piece.size() > (feedTaken ? 1u : 0u);
        } else {
            std::string_view after = piece.substr(lastBreak + 1);
            lineBegun = after.size() > (pcReading && after.starts_with(char(LineFeed)) ? 1u : 0u);
        }
        begin += piece.size();
    }
    skipping = false;
    return lines + (lineBegun ? 1 : 0);
}

std::uint64_t LineReader::countRest() {
    ++begin;  // The 26 itself.
    std::uint64_t rest = 0;
    skipping = true;
    while (fill()) {
        rest += end - begin;
        begin = end;
    }
    return rest;
}

namespace {

char cp437For(char32_t character) {
    if (character < 0x80) return static_cast<char>(character);
    std::optional<std::uint8_t> byte = unicodeToCp437(character);
    if (!byte || actsOnCursor(*byte) || *byte == EndOfText) return '?';
    return static_cast<char>(*byte);
}

}  // namespace

// Turns the UTF-8 in `buffer`, after the bytes carried over from the last
// read, into code page 437 in place; each character takes one byte, never more.
ReadResult Utf8ToCp437::read(std::span<char> buffer) {
    std::copy_n(carried.data(), carriedLength, buffer.data());
    ReadResult result = inner.read(buffer.subspan(carriedLength));
    std::size_t available = carriedLength + result.count;
    bool last = result.count == 0;
    carriedLength = 0;
    std::size_t out = 0;
    for (std::size_t at = 0; at < available;) {
        Utf8Character next = decodeUtf8(std::string_view(buffer.data() + at, available - at));
        if (next.incomplete && !last) {
            carriedLength = next.length;
            std::copy_n(buffer.data() + at, carriedLength, carried.data());
            break;
        }
        buffer[out++] = next.valid ? cp437For(next.character) : '?';
        at += next.length;
    }
    if (out == 0 && carriedLength > 0 && !last) return read(buffer);
    return {out, result.failure};
}

void Utf8Check::check(std::string_view bytes) {
    if (carriedLength > 0) {
        // First the character the last piece ended inside of.
        std::size_t whole = utf8Length(static_cast<unsigned char>(carried[0]));
        std::size_t taken = std::min(whole - carriedLength, bytes.size());
        std::copy_n(bytes.data(), taken, carried.data() + carriedLength);
        carriedLength += taken;
        bytes.remove_prefix(taken);
        if (carriedLength < whole) return;
        carriedLength = 0;
        valid = decodeUtf8(std::string_view(carried.data(), whole)).valid;
        beyondAscii = true;
    }
    while (!bytes.empty() && !decided()) {
        // Plain ASCII, sixteen bytes at a time, then eight, up to a Ctrl-Z.
        std::size_t ascii = 0;
        const __m128i ctrlZs = _mm_set1_epi8(EndOfText);
        while (ascii + 16 <= bytes.size()) {
            __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + ascii));
            if (_mm_movemask_epi8(block) | _mm_movemask_epi8(_mm_cmpeq_epi8(block, ctrlZs))) break;
            ascii += 16;
        }
        while (ascii + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + ascii, sizeof word);
            constexpr std::uint64_t ones = 0x0101010101010101ull;
            std::uint64_t ctrlZ = word ^ (ones * EndOfText);
            bool hasCtrlZ = ((ctrlZ - ones) & ~ctrlZ & (ones * 0x80)) != 0;
            if ((word & ones * 0x80) != 0 || hasCtrlZ) break;
            ascii += 8;
        }
        bytes.remove_prefix(ascii);
        if (bytes.empty()) return;
        if (bytes.front() == EndOfText) {
            ended = true;
            return;
        }
        Utf8Character next = decodeUtf8(bytes);
        if (next.incomplete) {
            carriedLength = next.length;
            std::copy_n(bytes.data(), next.length, carried.data());
            return;
        }
        valid = next.valid;
        beyondAscii = beyondAscii || next.character >= 0x80;
        bytes.remove_prefix(next.length);
    }
}
