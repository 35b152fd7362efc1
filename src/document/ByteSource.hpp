#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

/// The file operations that can fail, each reported at its own location.
enum class FileOperation { Open, Read, Close };

/// A failed file operation and its PC error code (2 no such file, 5 access
/// denied...) with the system's own error number, or one given up because
/// the program was asked to end.
struct FileFailure {
    FileOperation operation;
    std::uint8_t code;
    bool stopped = false;
    int systemError = 0;
};

/// The outcome of one read: the bytes read (0 at the end), or a failure.
struct ReadResult {
    std::size_t count = 0;
    std::optional<FileFailure> failure;
};

/// Where the loader's bytes come from: the document file, or a string in tests.
class ByteSource {
public:
    /// Reads up to `buffer.size()` bytes into `buffer`.
    virtual ReadResult read(std::span<char> buffer) = 0;

protected:
    ~ByteSource() = default;
};
