#include "document/NamedDocument.hpp"

#include <array>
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
    if (std::optional<FileFailure> failure = text.open(path, standardInput)) return failure;
    TextInspector inspector;
    bool whole = false;
    std::optional<FileFailure> failure = text.regular() ? lookAtFile(inspector, whole) : lookAtStream(inspector, whole);
    if (failure) return failure;
    textKind = inspector.kind(whole);
    index.emplace(text, textKind.reading, textKind.byteOrderMark ? ByteOrderMarkLength : 0);
    return std::nullopt;
}

std::optional<FileFailure> NamedDocument::lookAtFile(TextInspector& inspector, bool& whole) {
    std::array<char, 64 * 1024>& buffer = lookBuffer();
    std::uint64_t offset = 0;
    while (!inspector.seenEnough()) {
        ReadResult result = text.readAt(offset, buffer);
        if (result.failure) return result.failure;
        whole = result.count == 0;
        if (whole) break;
        inspector.look(std::string_view(buffer.data(), result.count));
        offset += result.count;
    }
    return std::nullopt;
}

// A stream is waited for until its first 4 KiB have come, or its end; then
// what follows at once is taken too, up to a megabyte.
std::optional<FileFailure> NamedDocument::lookAtStream(TextInspector& inspector, bool& whole) {
    std::array<char, 64 * 1024>& buffer = lookBuffer();
    while (!inspector.seenEnough()) {
        bool begun = text.position() > 0;
        if (begun && text.position() >= TextCheckLength && !text.readyWithin(0)) break;
        if (begun && !text.readyWithin(StreamPause)) break;
        ReadResult result = text.readOn(buffer);
        if (result.failure) return result.failure;
        whole = result.count == 0;
        if (whole) break;
        inspector.look(std::string_view(buffer.data(), result.count));
    }
    return std::nullopt;
}

bool NamedDocument::lineBytes(std::int64_t line, std::size_t limit, std::string& out, LineStyle& style) {
    out.clear();
    std::optional<LineLocation> location = index->locate(line);
    if (!location) return false;
    style = location->style;
    char lineBreak = textKind.reading.unixLineEnds ? '\n' : '\r';
    std::array<char, 64 * 1024>& buffer = lookBuffer();
    while (out.size() < limit) {
        std::size_t wanted = std::min(buffer.size(), limit - out.size());
        ReadResult result = text.readAt(location->offset + out.size(), std::span(buffer).first(wanted));
        if (result.failure || result.count == 0) break;
        std::string_view bytes(buffer.data(), result.count);
        std::size_t end = bytes.find_first_of(std::string_view(&lineBreak, 1));
        std::size_t ctrlZ = bytes.find(EndOfText);
        end = std::min(end, ctrlZ);
        out.append(bytes.substr(0, end));
        if (end != std::string_view::npos) break;
    }
    return true;
}
