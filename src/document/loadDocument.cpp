#include "document/loadDocument.hpp"

#include "document/DocumentFile.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfText = '\x1a';  // Ctrl-Z: the text ends here, wherever it stands.
constexpr char MarkerLead = '~';

// The reader's buffer. It lives outside the stack: a stack frame this large is
// probed page by page, so that all of it would take memory, even for a small
// document; here only the part that reads fill does. Lines are read in small
// reads, so that a document of short lines fills little of it; the rest of an
// over-long line is skipped in reads as large as `cat` makes.
constexpr std::size_t LineRead = 8 * 1024;
std::array<char, 128 * 1024> readBuffer;

// Reads lines front to back through one buffer; a long line is skipped at the
// speed of the disk cache.
class LineReader {
public:
    explicit LineReader(ByteSource& source) : source(source) {}

    /// True when no byte is left, or the next one is 26.
    bool textEnded() { return !fill() || buffer[begin] == EndOfText; }

    /// Reads the next line's first 80 bytes; the rest of it and its break are skipped.
    void readLine(LineText& line);

    const std::optional<FileFailure>& failure() const { return failed; }

private:
    bool fill();
    void skipRestOfLine();
    void endLine(const char* breakAt);

    ByteSource& source;
    std::array<char, 128 * 1024>& buffer = readBuffer;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool skipping = false;
    bool exhausted = false;
    std::optional<FileFailure> failed;
};

// Makes sure at least one byte is buffered; false at the end or after a failure,
// which the loader then sees as the end of the text.
bool LineReader::fill() {
    if (begin < end) return true;
    if (exhausted) return false;
    ReadResult result = source.read(std::span(buffer).first(skipping ? buffer.size() : LineRead));
    if (result.failure) failed = result.failure;
    exhausted = result.count == 0;
    begin = 0;
    end = result.count;
    return !exhausted;
}

void LineReader::readLine(LineText& line) {
    line.length = 0;
    while (fill()) {
        std::size_t room = LineCapacity - line.length;
        const char* from = buffer.data() + begin;
        const char* last = from + std::min(room, end - begin);
        const char* stop = std::find_if(from, last, [](char c) { return c == CarriageReturn || c == EndOfText; });
        std::copy(from, stop, line.bytes.data() + line.length);
        line.length += static_cast<std::uint8_t>(stop - from);
        begin += static_cast<std::size_t>(stop - from);
        if (stop != last) return endLine(stop);
        if (line.length == LineCapacity) return skipRestOfLine();
    }
}

// The line is full: skip to its break without looking at each byte.
void LineReader::skipRestOfLine() {
    while (fill()) {
        const char* from = buffer.data() + begin;
        std::size_t length = end - begin;
        auto* breakAt = static_cast<const char*>(std::memchr(from, CarriageReturn, length));
        std::size_t searched = breakAt ? static_cast<std::size_t>(breakAt - from) : length;
        if (auto* endOfText = static_cast<const char*>(std::memchr(from, EndOfText, searched))) breakAt = endOfText;
        if (breakAt) {
            skipping = false;
            return endLine(breakAt);
        }
        begin = end;
        skipping = true;
    }
}

// A CR ends the line, and an LF right after it belongs to the break. A 26 ends
// the text and stays unread, so that `textEnded` sees it.
void LineReader::endLine(const char* breakAt) {
    begin = static_cast<std::size_t>(breakAt - buffer.data());
    if (*breakAt == EndOfText) return;
    ++begin;
    if (fill() && buffer[begin] == LineFeed) ++begin;
}

struct LoaderStyles {
    LineStyle current = 0;
    // One style shared by all three begin markers, so sections do not nest: an
    // inner begin overwrites what the outer end would bring back. Before any
    // begin marker it holds the style that loading starts with.
    LineStyle saved = 0;
};

enum class MarkerAction { Mark, Begin, End, Colour };

struct Marker {
    std::string_view text;
    MarkerAction action;
    LineStyle style;
};

constexpr Marker markers[] = {
    {"~MARK~", MarkerAction::Mark, 0},
    {"~CHARTBEGIN~", MarkerAction::Begin, StyleChart},
    {"~CHARTEND~", MarkerAction::End, 0},
    {"~DESBEGIN~", MarkerAction::Begin, StyleDes},
    {"~DESEND~", MarkerAction::End, 0},
    {"~DISBEGIN~", MarkerAction::Begin, StyleDis},
    {"~DISEND~", MarkerAction::End, 0},
    {"~F1~", MarkerAction::Colour, 1},
    {"~F2~", MarkerAction::Colour, 2},
    {"~F3~", MarkerAction::Colour, 3},
    {"~F4~", MarkerAction::Colour, 4},
    {"~F5~", MarkerAction::Colour, 5},
    {"~F6~", MarkerAction::Colour, 6},
    {"~F7~", MarkerAction::Colour, 7},
    {"~F8~", MarkerAction::Colour, 8},
    {"~F9~", MarkerAction::Colour, 9},
    {"~F10~", MarkerAction::Colour, 10},
    {"~F11~", MarkerAction::Colour, 11},
    {"~F12~", MarkerAction::Colour, 12},
    {"~F13~", MarkerAction::Colour, 13},
    {"~F14~", MarkerAction::Colour, 14},
    {"~F15~", MarkerAction::Colour, 15},
    {"~ONE~", MarkerAction::Colour, StyleOne},
};

bool isMarkerLine(const LineText& line) { return line.length > 0 && line.bytes[0] == MarkerLead; }

// Applies the marker whose text equals the line exactly; any other line does nothing.
void applyMarker(const LineText& line, LoaderStyles& styles, Document& document) {
    for (const Marker& marker : markers) {
        if (line.view() != marker.text) continue;
        switch (marker.action) {
        case MarkerAction::Mark:
            // Marks beyond the ninth have no key to reach them and are dropped.
            if (document.markCount < MarkCapacity) document.marks[++document.markCount] = document.endIndex;
            break;
        case MarkerAction::Begin:
            styles.saved = styles.current;
            styles.current = marker.style;
            break;
        case MarkerAction::End: styles.current = styles.saved; break;
        case MarkerAction::Colour: styles.current = marker.style; break;
        }
        return;
    }
}

}  // namespace

std::optional<FileFailure> readDocument(ByteSource& source, Document& document) {
    LineReader reader(source);
    LoaderStyles styles;
    document.endIndex = 1;
    document.marks[document.markCount] = 0;
    while (document.endIndex < SlotCount && !reader.textEnded()) {
        LineText& slot = document.lines[document.endIndex];
        reader.readLine(slot);
        // Marker lines, and the empty lines right after them, pass through the
        // slot without keeping it; the content line that follows takes it.
        if (isMarkerLine(slot)) {
            do {
                applyMarker(slot, styles, document);
                if (reader.textEnded()) {
                    slot = LineText{};
                    return reader.failure();
                }
                reader.readLine(slot);
            } while (isMarkerLine(slot) || slot.length == 0);
        }
        document.styles[document.endIndex] = styles.current;
        ++document.endIndex;
    }
    return reader.failure();
}

std::optional<FileFailure> loadDocument(const char* fileName, Document& document, bool (*stopRequested)()) {
    DocumentFile file(stopRequested);
    std::optional<FileFailure> failure = file.open(fileName);
    if (!failure) failure = readDocument(file, document);
    if (!failure) failure = file.close();
    return failure;
}
