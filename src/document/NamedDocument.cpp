#include "document/NamedDocument.hpp"

#include <array>
#include <chrono>
#include <cstring>

namespace {

// How long a stream's writer may pause, once it has begun, before Velor
// shows what has come.
constexpr int StreamPause = 300;

std::array<char, 64 * 1024>& lookBuffer() {
    static std::array<char, 64 * 1024> buffer;
    return buffer;
}

}  // namespace

std::optional<FileFailure> NamedDocument::open(const char* path, bool standardInput) {
    text.hold(0, {});
    if (std::optional<FileFailure> failure = text.open(path, standardInput)) return failure;
    TextInspector inspector;
    bool whole = false;
    std::optional<FileFailure> failure = text.regular() ? lookAtFile(inspector, whole) : lookAtStream(inspector, whole);
    if (failure) return failure;
    textKind = inspector.kind(whole);
    index.emplace(text, textKind.reading, textKind.byteOrderMark ? ByteOrderMarkLength : 0);
    return std::nullopt;
}

// The bytes looked at stay in the buffer for the first page to be read from.
std::optional<FileFailure> NamedDocument::lookAtFile(TextInspector& inspector, bool& whole) {
    std::array<char, 64 * 1024>& buffer = lookBuffer();
    std::uint64_t offset = 0;
    while (!inspector.seenEnough()) {
        ReadResult result = text.readAt(offset, buffer);
        if (result.failure) return result.failure;
        whole = result.count == 0;
        if (whole) break;
        inspector.look(std::string_view(buffer.data(), result.count));
        text.hold(offset, std::string_view(buffer.data(), result.count));
        offset += result.count;
    }
    return std::nullopt;
}

// A stream is waited for until its first 4 KiB have come, its end, or
// StreamPause after its first byte (a writer that sends a line now and then
// is shown what it has sent); then what follows at once is taken too, up
// to 64 KiB.
std::optional<FileFailure> NamedDocument::lookAtStream(TextInspector& inspector, bool& whole) {
    std::array<char, 64 * 1024>& buffer = lookBuffer();
    std::chrono::steady_clock::time_point firstByte;
    while (!inspector.seenEnough()) {
        bool begun = text.position() > 0;
        auto waited = std::chrono::steady_clock::now() - firstByte;
        int left =
            StreamPause - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
        if (begun && text.position() >= TextCheckLength && !text.readyWithin(0)) break;
        if (begun && (left <= 0 || !text.readyWithin(left))) break;
        ReadResult result = text.readOn(buffer);
        if (result.failure) return result.failure;
        whole = result.count == 0;
        if (whole) break;
        if (!begun) firstByte = std::chrono::steady_clock::now();
        inspector.look(std::string_view(buffer.data(), result.count));
    }
    return std::nullopt;
}

[[gnu::hot]] bool NamedDocument::lineBytes(std::int64_t line, std::size_t limit, std::string& out, LineStyle& style) {
    out.clear();
    std::optional<LineLocation> location = index->locate(line);
    if (!location) return false;
    style = location->style;
    char lineBreak = textKind.reading.unixLineEnds ? '\n' : '\r';
    while (out.size() < limit) {
        std::string_view bytes = bytesAt(location->offset + out.size());
        if (bytes.empty()) break;
        std::size_t end = std::min(bytes.size(), limit - out.size());
        bool ended = false;
        for (char last : {lineBreak, EndOfText}) {
            if (const void* found = std::memchr(bytes.data(), last, end)) {
                end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
                ended = true;
            }
        }
        out.append(bytes.data(), end);
        if (ended) break;
    }
    return true;
}

// A page's lines lie together in the file: one read brings the bytes of
// many, and the lines after the first are taken from the buffer.
[[gnu::hot]] std::string_view NamedDocument::bytesAt(std::uint64_t offset) {
    if (std::string_view held = text.heldAt(offset); !held.empty()) return held;
    std::array<char, 64 * 1024>& buffer = lookBuffer();
    text.hold(0, {});
    // About a page of lines of a wide window; a longer line reads on.
    ReadResult result = text.readAt(offset, std::span(buffer).first(16 * 1024));
    if (result.failure) return {};
    text.hold(offset, std::string_view(buffer.data(), result.count));
    return text.heldAt(offset);
}
