#include "document/StoredLines.hpp"

#include "document/LineSplitter.hpp"
#include "document/Markers.hpp"

#include <array>
#include <cstring>

namespace {

constexpr LineStyle LinuxStartStyle = 7;

// Follows the lines as the splitter finds them: a line that does not begin
// with "~" is stored, and its bytes pass on as they come; the others are
// told of when they end, for the marker rules.
class Follower {
public:
    Follower(const Reading& reading, StoredLineReceiver& receiver)
        : rules(reading.unixLineEnds || reading.utf8 ? LinuxStartStyle : 0), receiver(receiver) {}

    void piece(std::string_view bytes) {
        if (!begun && !hidden) {
            hidden = bytes.front() == '~';
            if (!hidden) begin();
        }
        if (begun) receiver.lineBytes(bytes);
    }

    bool found(const FoundLine& line) {
        MarkerRules::Outcome outcome = rules.take(line.prefix, line.length);
        if (outcome.marker && outcome.marker->action == MarkerAction::Mark) receiver.mark(lines + 1);
        if (outcome.fate == LineFate::Stored && !begun) begin();  // An empty line.
        if (begun) receiver.lineEnds();
        begun = hidden = false;
        return true;
    }

private:
    void begin() {
        begun = true;
        receiver.lineBegins(++lines, rules.current());
    }

    MarkerRules rules;
    StoredLineReceiver& receiver;
    std::int64_t lines = 0;
    bool begun = false;
    bool hidden = false;
};

}  // namespace

std::optional<FileFailure> readStoredLines(TextSource& text, const Reading& reading, std::uint64_t start,
                                           StoredLineReceiver& receiver) {
    static std::array<char, 128 * 1024> buffer;
    LineSplitter splitter(!reading.unixLineEnds, start);
    Follower follower(reading, receiver);
    auto found = [&](const FoundLine& line) { return follower.found(line); };
    auto piece = [&](std::string_view bytes) { follower.piece(bytes); };
    for (;;) {
        bool kept = text.regular() || splitter.offset() < text.position();
        ReadResult result = kept ? text.readAt(splitter.offset(), buffer) : text.readOn(buffer);
        if (result.failure) return result.failure;
        std::string_view bytes(buffer.data(), result.count);
        std::size_t ctrlZ = bytes.find(EndOfText);
        splitter.feed(bytes.substr(0, ctrlZ), found, piece);
        if (result.count == 0 || ctrlZ != std::string_view::npos) break;
    }
    splitter.finish(found);
    return std::nullopt;
}
