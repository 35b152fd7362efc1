/*
 * Opens the document read-only, either by name (with an optional fallback to a name matching in
 * any letter case) or as a duplicate of standard input, and refuses folders. Opening also records
 * whether the source is a regular file read from its start, which decides how reads and rewinds
 * work. A regular file is read and rewound directly. Other streams are copied into one capture
 * buffer at namespace scope, shared by every DocumentFile, so `rewind` can replay them while no
 * more than `Replayable` bytes were read. Errors become FileFailure values carrying a PC code; a
 * stop request turns any open or read into a stopped failure.
 */
#include "document/DocumentFile.hpp"

#include "codepage/VisibleText.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The PC error codes that pcErrorCode returns; FileFailure.code carries them.
constexpr std::uint8_t NoSuchFile = 2;
constexpr std::uint8_t NoSuchFolder = 3;
constexpr std::uint8_t TooManyOpenFiles = 4;
constexpr std::uint8_t AccessDenied = 5;
constexpr std::uint8_t ReadFault = 30;
constexpr std::uint8_t GeneralFailure = 31;

using FileName = std::array<char, NAME_MAX + 1>;

// Documents copied from old media often carry upper-case names. Looks in the
// current directory for the first name, in byte order, that equals `name`
// ignoring letter case. False when there is none or the directory is unreadable.
bool findNameIgnoringCase(const char* name, FileName& found) {
    DIR* directory = opendir(".");
    if (!directory) return false;
    bool any = false;
    while (const dirent* entry = readdir(directory)) {
        if (strcasecmp(entry->d_name, name) != 0) continue;
        // Keeps the smallest matching name in byte order: for "readme", "README" beats "Readme"
        // because 'E' (0x45) sorts before 'e' (0x65).
        if (any && std::strcmp(entry->d_name, found.data()) >= 0) continue;
        std::snprintf(found.data(), found.size(), "%s", entry->d_name);
        any = true;
    }
    closedir(directory);
    return any;
}

FileFailure failure(FileOperation operation, int errnoValue) {
    return {operation, pcErrorCode(errnoValue), false, errnoValue};
}

// What was read of a pipe, to read it again; outside the stack, and only the
// part a document fills takes memory.
std::array<char, DocumentFile::Replayable> captureBuffer;

// A stopped failure has no PC code and no system error number.
FileFailure stopped(FileOperation operation) { return {operation, 0, true}; }

}  // namespace

std::string unreadableDocumentMessage(std::string_view name, const FileFailure& failure) {
    return "velor: " + visibleText(name) + ": " + std::strerror(failure.systemError);
}

std::uint8_t pcErrorCode(int errnoValue) {
    switch (errnoValue) {
    case ENOENT: return NoSuchFile;
    case ENOTDIR: return NoSuchFolder;
    case EMFILE:
    case ENFILE: return TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return AccessDenied;
    case EIO: return ReadFault;
    default: return GeneralFailure;
    }
}

DocumentFile::~DocumentFile() {
    if (descriptor >= 0) ::close(descriptor);
}

// Opening a FIFO waits for a writer; a signal may cut the wait short.
int DocumentFile::openReadOnly(const char* name) const {
    for (;;) {
        // O_NOCTTY stops a terminal device from becoming the controlling terminal, and O_CLOEXEC
        // keeps the descriptor out of child programs.
        int opened = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
        // Returns on success, on any error other than EINTR, or on a stop request, leaving errno
        // for the caller.
        if (opened >= 0 || errno != EINTR || stopping()) return opened;
    }
}

std::optional<FileFailure> DocumentFile::open(const char* name, bool anyLetterCase) {
    if (stopping()) return stopped(FileOperation::Open);
    descriptor = openReadOnly(name);
    // errno is saved at once, because the later calls may change it.
    int openError = errno;
    openedName = name;
    // The other-case search runs only when the exact name does not exist.
    if (descriptor < 0 && openError == ENOENT && anyLetterCase) {
        FileName other{};
        if (findNameIgnoringCase(name, other)) {
            descriptor = openReadOnly(other.data());
            openError = errno;
            openedName = other.data();
        }
    }
    // A stop is checked before the error is reported, so an open cut short by a signal counts as
    // stopped, not as failed.
    if (descriptor < 0 && stopping()) return stopped(FileOperation::Open);
    if (descriptor < 0) return failure(FileOperation::Open, openError);
    return refuseFolder();
}

std::optional<FileFailure> DocumentFile::openStandardInput() {
    if (stopping()) return stopped(FileOperation::Open);
    // Works on a duplicate, so close and the destructor release the copy and leave descriptor 0
    // open.
    descriptor = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    openedName = "-";
    if (descriptor < 0) return failure(FileOperation::Open, errno);
    return refuseFolder();
}

// A folder opens on Linux, but it is no document: refuse it as access denied.
std::optional<FileFailure> DocumentFile::refuseFolder() {
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        descriptor = -1;
        return failure(FileOperation::Open, EISDIR);
    }
    // Seekable only when regular and still at offset 0. A redirected file that was already partly
    // read is treated as a stream, and its size as 0. If fstat fails, `status` stays zeroed, so
    // the source is not seekable.
    seekable = S_ISREG(status.st_mode) && lseek(descriptor, 0, SEEK_CUR) == 0;
    fileSize = seekable ? static_cast<std::uint64_t>(status.st_size) : 0;
    return std::nullopt;
}

ReadResult DocumentFile::readFromDescriptor(std::span<char> buffer) {
    for (;;) {
        if (stopping()) return {0, stopped(FileOperation::Read)};
        ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count >= 0) return {static_cast<std::size_t>(count), std::nullopt};
        if (errno != EINTR) return {0, failure(FileOperation::Read, errno)};
    }
}

ReadResult DocumentFile::read(std::span<char> buffer) {
    // Regular files, and streams not kept for rewind, read straight from the descriptor.
    if (seekable || !keptForRewind) return readFromDescriptor(buffer);
    // After a rewind, the captured bytes are served first, and then reading continues at the
    // descriptor.
    if (replayAt < captured) {
        std::size_t count = std::min(buffer.size(), captured - replayAt);
        std::copy_n(captureBuffer.data() + replayAt, count, buffer.data());
        replayAt += count;
        return {count, std::nullopt};
    }
    ReadResult result = readFromDescriptor(buffer);
    // The flag stays set once a read overflows: with 10 bytes free, a 100-byte read sets it.
    // `captured` keeps counting, so rewind refuses from then on.
    if (captured + result.count > captureBuffer.size()) captureFull = true;
    if (!captureFull) std::copy_n(buffer.data(), result.count, captureBuffer.data() + captured);
    captured += result.count;
    replayAt = captured;
    return result;
}

ReadResult DocumentFile::readAt(std::uint64_t offset, std::span<char> buffer) {
    for (;;) {
        if (stopping()) return {0, stopped(FileOperation::Read)};
        // pread leaves the descriptor's offset unchanged, so it does not disturb the sequential
        // reads.
        ssize_t count = ::pread(descriptor, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (count >= 0) return {static_cast<std::size_t>(count), std::nullopt};
        if (errno != EINTR) return {0, failure(FileOperation::Read, errno)};
    }
}

bool DocumentFile::waitForBytes(int milliseconds) {
    if (seekable) return true;
    pollfd input{descriptor, POLLIN, 0};
    // Timeout (0) and error (-1) both count as no bytes.
    return ::poll(&input, 1, milliseconds) > 0;
}

std::optional<FileFailure> DocumentFile::prefetch(std::string_view& start) {
    // Fills the capture buffer until it is full or the stream ends. On a failure, `start` is left
    // unset.
    while (captured < captureBuffer.size()) {
        ReadResult result = readFromDescriptor(std::span(captureBuffer).subspan(captured));
        if (result.failure) return result.failure;
        if (result.count == 0) break;
        captured += result.count;
    }
    // The next read continues past the captured bytes; only a rewind replays them.
    replayAt = captured;
    start = std::string_view(captureBuffer.data(), captured);
    return std::nullopt;
}

bool DocumentFile::rewind() {
    if (seekable) return lseek(descriptor, 0, SEEK_SET) == 0;
    if (captureFull) return false;
    replayAt = 0;
    return true;
}

std::optional<FileFailure> DocumentFile::close() {
    int result = ::close(descriptor);
    descriptor = -1;
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    if (result != 0 && errno != EINTR) return failure(FileOperation::Close, errno);
    return std::nullopt;
}
