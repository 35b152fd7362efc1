#pragma once

// The bytes of a document the Linux view shows. A regular file is read on
// front to back once, to find its lines, and read again wherever a line is
// needed: nothing of its text is kept. A stream (a pipe on standard input)
// cannot be read again, so what arrives of it is kept, in pieces.

#include "document/ByteSource.hpp"
#include "document/DocumentFile.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TextSource {
public:
    /// `stopRequested`, when given, can cut an open or a read short, as for
    /// the PC's document.
    explicit TextSource(bool (*stopRequested)() = nullptr) : file(stopRequested, false) {}

    /// Opens the named file (exactly that name), or standard input for "-".
    std::optional<FileFailure> open(const char* path, bool standardInput);

    /// Reads on from where the last read stopped: the bytes of a stream are
    /// kept. 0 bytes at the end.
    ReadResult readOn(std::span<char> buffer);
    /// The bytes from `offset` on, as far as they have been read (a stream)
    /// or exist (a file).
    ReadResult readAt(std::uint64_t offset, std::span<char> buffer);
    /// Whether reading on can go without waiting long: a file always can; a
    /// stream when bytes (or its end) come within `milliseconds`.
    bool readyWithin(int milliseconds) { return streamEnded || file.waitForBytes(milliseconds); }

    bool regular() const { return file.regular(); }
    /// The file's size, or for a stream what has come of it so far.
    std::uint64_t size() const { return file.regular() ? file.size() : readSoFar; }
    /// How far reading on has come.
    std::uint64_t position() const { return readSoFar; }
    /// The memory a stream's kept bytes take.
    std::uint64_t keptBytes() const { return kept.size() * KeptPiece; }

private:
    static constexpr std::size_t KeptPiece = 256 * 1024;

    void keep(std::span<const char> bytes);

    DocumentFile file;
    std::uint64_t readSoFar = 0;
    bool streamEnded = false;
    std::vector<std::unique_ptr<char[]>> kept;
};
