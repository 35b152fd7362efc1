/*
 * Reads a document's bytes from a regular file or a stream through one DocumentFile, with
 * readSoFar counting how far reading on has come. readOn is the forward path; for a stream it also
 * copies each read into 256 KiB pieces, so readAt can serve earlier offsets from memory rather
 * than the file. bytesFrom takes bytes another reader holds first, then reads again or reads on.
 */
#include "document/TextSource.hpp"

#include <algorithm>
#include <cstring>

std::optional<FileFailure> TextSource::open(const char* path, bool standardInput) {
    return standardInput ? file.openStandardInput() : file.open(path, false);
}

// The end of a stream is kept: a terminal's Ctrl+D ends the text once, and a
// read after it would wait for more.
ReadResult TextSource::readOn(std::span<char> buffer) {
    if (streamEnded) return {};
    ReadResult result = file.read(buffer);
    // Only a stream is marked ended, on an empty read without a failure.
    streamEnded = !file.regular() && result.count == 0 && !result.failure;
    // keep must run before readSoFar grows: it takes readSoFar as the offset where these bytes go.
    if (!file.regular()) keep(buffer.first(result.count));
    readSoFar += result.count;
    return result;
}

// Appends to the kept pieces, which all are full but the last.
void TextSource::keep(std::span<const char> bytes) {
    std::uint64_t at = readSoFar;
    while (!bytes.empty()) {
        std::size_t within = static_cast<std::size_t>(at % KeptPiece);
        // A piece is added only at the start of the one after the last: at 262144 with one piece
        // kept, a second is made.
        if (within == 0 && at / KeptPiece == kept.size()) kept.push_back(std::make_unique<char[]>(KeptPiece));
        std::size_t count = std::min(bytes.size(), KeptPiece - within);
        std::memcpy(kept[at / KeptPiece].get() + within, bytes.data(), count);
        bytes = bytes.subspan(count);
        at += count;
    }
}

TextBytes TextSource::bytesFrom(std::uint64_t offset, std::span<char> buffer) {
    if (std::string_view bytes = heldAt(offset); !bytes.empty()) return {bytes.substr(0, buffer.size()), std::nullopt};
    // For a stream, an offset at the reading position has nothing kept yet, so it reads on.
    bool readBefore = regular() || offset < position();
    ReadResult result = readBefore ? readAt(offset, buffer) : readOn(buffer);
    return {std::string_view(buffer.data(), result.count), result.failure};
}

ReadResult TextSource::readAt(std::uint64_t offset, std::span<char> buffer) {
    if (file.regular()) return file.readAt(offset, buffer);
    std::size_t copied = 0;
    // Copying stops at readSoFar: an offset at or past it copies nothing and returns 0 bytes.
    while (copied < buffer.size() && offset + copied < readSoFar) {
        std::uint64_t at = offset + copied;
        std::size_t within = static_cast<std::size_t>(at % KeptPiece);
        std::size_t count =
            std::min({buffer.size() - copied, KeptPiece - within, static_cast<std::size_t>(readSoFar - at)});
        std::memcpy(buffer.data() + copied, kept[at / KeptPiece].get() + within, count);
        copied += count;
    }
    return {copied, std::nullopt};
}
