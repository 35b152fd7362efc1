#pragma once

#include "document/ByteSource.hpp"

/// The PC error code for an errno value: 2 no such file, 3 no such folder,
/// 4 too many open files, 5 access denied, 30 read fault, 31 anything else.
std::uint8_t pcErrorCode(int errnoValue);

/// The document file, opened read-only.
class DocumentFile final : public ByteSource {
public:
    /// `stopRequested`, when given, is asked before every read and when an
    /// open or a read is interrupted by a signal: a document that never ends
    /// (a device, a pipe that keeps writing) or a FIFO without a writer must
    /// not keep Velor from ending.
    explicit DocumentFile(bool (*stopRequested)() = nullptr) : stopRequested(stopRequested) {}
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;
    ~DocumentFile();

    /// Opens `name`, or, when no file has that exact name, the first file (in
    /// byte order) whose name matches it ignoring letter case.
    std::optional<FileFailure> open(const char* name);
    ReadResult read(std::span<char> buffer) override;
    std::optional<FileFailure> close();

private:
    bool stopping() const { return stopRequested && stopRequested(); }
    int openReadOnly(const char* name) const;

    bool (*stopRequested)();
    int descriptor = -1;
};
