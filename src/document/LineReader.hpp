#pragma once

// How the PC program reads a document's bytes into lines, in each of the
// three readings: the PC's (a CR, or CR LF, ends a line; an LF alone is a
// character), Unix line ends (an LF ends a line), and UTF-8 turned into code
// page 437 first. In every reading the text ends at the first Ctrl-Z.

#include "document/ByteSource.hpp"
#include "document/Document.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

/// The text ends here, wherever it stands.
inline constexpr char EndOfText = '\x1a';

/// How the bytes of a document are read. The PC's reading: a CR, or CR LF,
/// ends a line, and each byte is a character of code page 437.
struct Reading {
    /// An LF ends a line (a document without any CR, written on Linux).
    bool unixLineEnds = false;
    /// The bytes are UTF-8, turned into code page 437 before anything else;
    /// what the code page lacks becomes "?".
    bool utf8 = false;

    bool operator==(const Reading&) const = default;
};

/// Reads lines front to back through one buffer, keeping the first 80
/// characters of each; the rest of a long line is skipped at the speed of
/// the disk cache.
class LineReader {
public:
    /// Reads `source` as PC text (CR line ends) or with Unix line ends; a
    /// UTF-8 document comes through `Utf8ToCp437`.
    LineReader(ByteSource& source, bool unixLineEnds);

    /// True when no byte is left, or the next one is 26.
    bool textEnded() { return !fill() || buffer[begin] == EndOfText; }
    /// True when the text ended at a 26 (not at the end of the source).
    bool endedAtCtrlZ() { return fill() && buffer[begin] == EndOfText; }

    /// Reads the next line's first 80 characters; the rest of it and its break are skipped.
    void readLine(LineText& line);
    /// Counts the bytes left, after the text ended at a Ctrl-Z.
    std::uint64_t countRest();
    /// Passes over the lines left to the end of the text, in large reads, and
    /// counts them as `readLine` would read them one by one.
    std::int64_t skipLines();
    /// The line the next one read begins on, as editors count lines.
    std::int64_t nextLine() const { return nextEditorLine; }

    const std::optional<FileFailure>& failure() const { return failed; }
    /// The line the last one read begins on, as editors count lines (an LF,
    /// a CR LF and a CR alone each end one), and its length before the cut.
    std::int64_t editorLine() const { return lineStart; }
    std::uint64_t lineLength() const { return length; }
    /// Where the 26 stands, as editors count lines.
    std::int64_t ctrlZLine() const { return nextEditorLine; }
    /// Whether a CR was seen, and a byte beyond ASCII among the characters kept.
    bool sawCarriageReturn() const { return carriageReturnSeen; }
    bool keptNonAscii() const { return nonAsciiKept; }

private:
    bool fill();
    void take(std::size_t count);
    const char* lineStop(const char* from, const char* last) const;
    void skipRestOfLine();
    void endLine(const char* breakAt);

    ByteSource& source;
    char lineBreak;
    /// The byte that ends a line for an editor but not in this reading: an
    /// LF in the PC's reading, a CR with Unix line ends.
    char otherBreak;
    std::array<char, 128 * 1024>& buffer;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool skipping = false;
    bool exhausted = false;
    std::optional<FileFailure> failed;
    std::int64_t lineStart = 0;
    std::int64_t nextEditorLine = 1;
    std::uint64_t length = 0;
    bool carriageReturnSeen = false;
    bool nonAsciiKept = false;
};

/// UTF-8 read from `inner`, handed on in code page 437. A character the code
/// page lacks becomes "?", and so does one whose byte the console would act on
/// (bell, backspace, line feed, carriage return) or that would end the text
/// (Ctrl-Z): "♪" in a UTF-8 document must not break its line.
class Utf8ToCp437 final : public ByteSource {
public:
    explicit Utf8ToCp437(ByteSource& inner) : inner(inner) {}

    ReadResult read(std::span<char> buffer) override;

private:
    ByteSource& inner;
    std::array<char, 4> carried{};
    std::size_t carriedLength = 0;
};

/// Whether a text, handed over in pieces, is valid UTF-8 and holds a
/// character beyond ASCII, read to its end (the end of the source, or a Ctrl-Z).
class Utf8Check {
public:
    /// The next piece of the text.
    void check(std::string_view bytes);
    /// True once the answer cannot change: the text ended, or was found invalid.
    bool decided() const { return ended || !valid; }
    bool utf8() const { return valid && carriedLength == 0 && beyondAscii; }
    /// What the pieces so far say, a character they cut short counted as valid.
    bool validSoFar() const { return valid; }
    bool beyondAsciiSoFar() const { return beyondAscii; }
    /// The text ended at a Ctrl-Z.
    bool endedAtCtrlZ() const { return ended; }
    /// The last piece ended inside a character.
    bool cutShort() const { return carriedLength > 0; }

private:
    bool valid = true;
    bool beyondAscii = false;
    bool ended = false;
    std::array<char, 4> carried{};
    std::size_t carriedLength = 0;
};

/// The buffer the readers share: outside the stack, where a frame this large
/// would be probed page by page, taking memory even for a small document.
std::array<char, 128 * 1024>& readBuffer();
