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
#include <string_view>
#include <vector>

/// Bytes taken from the text: where a reader holds them, or read into the
/// buffer given.
struct TextBytes {
    std::string_view bytes;
    std::optional<FileFailure> failure;
};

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

    /// Bytes of the file from `from` on that a reader holds in its own
    /// memory, for the others to take there instead of reading them again;
    /// until the next hold (an empty one lets go).
    void hold(std::uint64_t from, std::string_view bytes) {
        heldFrom = from;
        held = bytes;
    }
    /// The held bytes from `offset` on; empty where none are held.
    [[gnu::hot]] std::string_view heldAt(std::uint64_t offset) const {
        if (offset < heldFrom || offset - heldFrom >= held.size()) return {};
        auto skipped = static_cast<std::size_t>(offset - heldFrom);
        return {held.data() + skipped, held.size() - skipped};
    }
    /// The bytes from `offset` on, at most as many as `buffer` takes: the
    /// held ones, or else read into `buffer`: again where they were read
    /// before (or the file has them), on where reading has come to `offset`.
    /// None at the end.
    TextBytes bytesFrom(std::uint64_t offset, std::span<char> buffer);

private:
    static constexpr std::size_t KeptPiece = 256 * 1024;

    void keep(std::span<const char> bytes);

    DocumentFile file;
    std::uint64_t readSoFar = 0;
    bool streamEnded = false;
    std::vector<std::unique_ptr<char[]>> kept;
    std::uint64_t heldFrom = 0;
    std::string_view held;
};
