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

    // Many plain lines at once, where the receiver takes them.
    std::size_t passPlainLines(std::string_view bytes) {
        PlainRun run = receiver.takePlainLines(bytes, lines + 1, rules.current());
        if (run.lines == 0) return 0;
        lines += run.lines;
        rules.passedText();
        return run.bytes;
    }

    // The bytes fed end inside a line that was begun.
    void feedEnds() {
        if (begun) receiver.lineGoesOn();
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
    // Plain lines in bulk, each other line one at a time.
    auto oneLine = [&](const FoundLine& line) {
        follower.found(line);
        return false;
    };
    auto piece = [&](std::string_view bytes) { follower.piece(bytes); };
    for (;;) {
        bool kept = text.regular() || splitter.offset() < text.position();
        ReadResult result = kept ? text.readAt(splitter.offset(), buffer) : text.readOn(buffer);
        if (result.failure) return result.failure;
        std::string_view bytes(buffer.data(), result.count);
        std::size_t ctrlZ = bytes.find(EndOfText);
        for (std::string_view rest = bytes.substr(0, ctrlZ); !rest.empty();) {
            if (splitter.atLineStart()) {
                std::size_t plain = follower.passPlainLines(rest);
                splitter.passOver(plain);
                rest.remove_prefix(plain);
            }
            rest.remove_prefix(splitter.feed(rest, oneLine, piece));
        }
        if (result.count == 0 || ctrlZ != std::string_view::npos) break;
        follower.feedEnds();
    }
    auto found = [&](const FoundLine& line) { return follower.found(line); };
    splitter.finish(found);
    return std::nullopt;
}
