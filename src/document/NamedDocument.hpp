#pragma once

// A document named on the command line (a file, or standard input), as the
// Linux view reads it: every line whole, in its own characters, as far as
// it is needed, however long the document.

#include "document/LineIndex.hpp"
#include "document/StoredLines.hpp"
#include "document/TextKind.hpp"
#include "document/TextSource.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class NamedDocument {
public:
    /// `stopRequested`, when given, can cut an open or a read short.
    explicit NamedDocument(bool (*stopRequested)() = nullptr) : text(stopRequested) {}
    NamedDocument(const NamedDocument&) = delete;
    NamedDocument& operator=(const NamedDocument&) = delete;

    /// Opens the file at `path`, or standard input, and looks at its first
    /// bytes: the first 64 KiB of a file; of a stream, its first 4 KiB (or
    /// all of it, if it is shorter) and what follows them at once.
    std::optional<FileFailure> open(const char* path, bool standardInput);

    const TextKind& kind() const { return textKind; }
    const Reading& reading() const { return textKind.reading; }
    LineIndex& lines() { return *index; }
    const LineIndex& lines() const { return *index; }
    /// The size of a file, or what has come of a stream.
    std::uint64_t size() const { return text.size(); }
    bool stream() const { return !text.regular(); }

    /// Reads on until `enough` holds (see LineIndex::readOn).
    std::optional<FileFailure> readOn(const std::function<bool()>& enough, const std::function<bool()>& goOn) {
        return index->readOn(enough, goOn);
    }

    /// Reads the whole document front to back, telling `receiver` of each
    /// stored line in pieces: for the exports, which keep no index.
    std::optional<FileFailure> readFrontToBack(StoredLineReceiver& receiver) {
        return readStoredLines(text, textKind.reading, textKind.byteOrderMark ? ByteOrderMarkLength : 0, receiver);
    }

    /// The document's bytes from `offset` on, as far as they are known.
    ReadResult readText(std::uint64_t offset, std::span<char> buffer) { return text.readAt(offset, buffer); }
    /// Where the text ends, once all its lines are known.
    std::uint64_t textEnd() const { return index->bytesRead(); }

    /// The bytes of stored line `line` up to its break, at most `limit` of
    /// them, into `out`; its style in `style`. False for a line not known.
    bool lineBytes(std::int64_t line, std::size_t limit, std::string& out, LineStyle& style);

private:
    std::optional<FileFailure> lookAtStream(TextInspector& inspector, bool& whole);
    std::optional<FileFailure> lookAtFile(TextInspector& inspector, bool& whole);
    std::string_view bytesAt(std::uint64_t offset);

    TextSource text;
    TextKind textKind;
    std::optional<LineIndex> index;
};
