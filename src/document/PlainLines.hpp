#pragma once

// Counting the plain lines of a text at the speed of a vector compare: the
// lines that begin with neither "~" nor their break, which most lines of
// most documents are. Where the processor has AVX2, 32 bytes are compared at
// a time, else 16; the masks of 64 bytes together tell where lines begin,
// and the first byte of each is looked at. Every line that is not plain is
// left to the reader of lines (LineSplitter). Runs of printable ASCII are
// measured the same way.

#include <cstddef>
#include <cstdint>
#include <string_view>

/// What counting plain lines found: the bytes they take, up to where the
/// next line begins, and how many they are.
struct PlainRun {
    std::size_t bytes = 0;
    std::int64_t lines = 0;
};

/// Counts the plain lines at the front of `bytes`, where a line begins, in
/// whole blocks of 64 bytes: at most `maxLines` of them, all beginning
/// before `maxBytes`, none of them `longLine` bytes long or longer. With
/// `carriageReturnBreaks`, a CR ends a line and an LF right after it belongs
/// to the break; else an LF ends one.
PlainRun countPlainLines(std::string_view bytes, bool carriageReturnBreaks, std::int64_t maxLines, std::size_t maxBytes,
                         std::size_t longLine);

/// The line breaks in a piece of text, counted at the speed of a vector
/// compare: the CRs, the LFs, and the LFs right after a CR (which a CR LF
/// break takes with it in the PC's reading).
struct BreakCount {
    std::int64_t carriageReturns = 0;
    std::int64_t lineFeeds = 0;
    std::int64_t pairs = 0;
};

/// Counts the breaks in `bytes`; `carriageReturnLast` tells whether the
/// piece before ended with a CR, and on return whether this one does.
BreakCount countBreaks(std::string_view bytes, bool& carriageReturnLast);

/// How many bytes at the front of `bytes` are printable ASCII, 0x20 to 0x7E:
/// where a line is all of them, each character takes one column in every
/// reading, and the line can be laid out by its runs whole.
std::size_t printablePrefix(std::string_view bytes);

/// The same, copying at least those bytes to `write`, which has room for
/// all of `bytes` (a block may be copied whole past them).
std::size_t copyPrintable(std::string_view bytes, char* write);

/// What copying plain rows did: the bytes of the lines taken, how many they
/// were, and the bytes written.
struct PlainRows {
    std::size_t bytes = 0;
    std::int64_t rows = 0;
    std::size_t written = 0;
};

/// Copies the plain lines of printable ASCII at the front of `bytes` to
/// `write` as rows of text: each line less its break and the blanks at its
/// end, then an LF. Stops after `most` lines, or before a line that begins
/// with "~" or its break, holds another byte, or has no whole break in
/// `bytes` (after a CR, an LF may yet come). `write` has room for all of
/// `bytes`: the rows are never longer than their lines.
PlainRows copyPlainRows(std::string_view bytes, char lineBreak, std::int64_t most, char* write);
