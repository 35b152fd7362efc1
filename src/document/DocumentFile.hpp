#pragma once

#include "document/ByteSource.hpp"

#include <string>
#include <string_view>

/// How Linux programs tell of a document that cannot be read:
/// "velor: NAME: No such file or directory", the name made safe to print.
std::string unreadableDocumentMessage(std::string_view name, const FileFailure& failure);

/// The PC error code for an errno value: 2 no such file, 3 no such folder,
/// 4 too many open files, 5 access denied, 30 read fault, 31 anything else.
std::uint8_t pcErrorCode(int errnoValue);

/// The document file, opened read-only, or standard input. It can be read
/// again from the start: a file by seeking, a pipe from what was read of it,
/// as long as that was no more than `Replayable` bytes.
class DocumentFile final : public ByteSource {
public:
    static constexpr std::size_t Replayable = 4 * 1024 * 1024;

    /// `stopRequested`, when given, is asked before every read and when an
    /// open or a read is interrupted by a signal: a document that never ends
    /// (a device, a pipe that keeps writing) or a FIFO without a writer must
    /// not keep Velor from ending.
    /// With `keptForRewind` false, a stream is not kept to be read again
    /// (the Linux view keeps what it needs itself).
    explicit DocumentFile(bool (*stopRequested)() = nullptr, bool keptForRewind = true)
        : stopRequested(stopRequested), keptForRewind(keptForRewind) {}
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;
    ~DocumentFile();

    /// Opens `name`; with `anyLetterCase`, when no file has that exact name,
    /// the first file (in byte order) in the current directory whose name
    /// matches it ignoring letter case.
    std::optional<FileFailure> open(const char* name, bool anyLetterCase);
    /// Reads the document from standard input.
    std::optional<FileFailure> openStandardInput();
    ReadResult read(std::span<char> buffer) override;
    /// Reads from `offset` on, where the document is a regular file.
    ReadResult readAt(std::uint64_t offset, std::span<char> buffer);
    /// Waits up to `milliseconds` for bytes to read (or the end); false when
    /// none came. A regular file is always ready.
    bool waitForBytes(int milliseconds);
    /// Goes back to the first byte; false where that cannot be done.
    bool rewind();
    /// Reads a stream's first `Replayable` bytes (or all of it, if shorter),
    /// kept to be read again from the first; `start` shows them.
    std::optional<FileFailure> prefetch(std::string_view& start);
    /// A regular file, which can be read again anywhere.
    bool regular() const { return seekable; }
    /// The size of a regular file when it was opened.
    std::uint64_t size() const { return fileSize; }
    /// The name it was opened by: another letter case of the name asked for,
    /// where that was found; "-" for standard input.
    const std::string& name() const { return openedName; }
    std::optional<FileFailure> close();

private:
    bool stopping() const { return stopRequested && stopRequested(); }
    int openReadOnly(const char* name) const;
    std::optional<FileFailure> refuseFolder();
    ReadResult readFromDescriptor(std::span<char> buffer);

    bool (*stopRequested)();
    bool keptForRewind;
    std::string openedName;
    int descriptor = -1;
    bool seekable = false;
    std::uint64_t fileSize = 0;
    // What was read of a source that cannot seek, to read it again.
    std::size_t captured = 0;
    std::size_t replayAt = 0;
    bool captureFull = false;
};
