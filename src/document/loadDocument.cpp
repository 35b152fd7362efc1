#include "document/loadDocument.hpp"

#include "codepage/Cp437.hpp"
#include "document/DocumentFile.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfText = '\x1a';  // Ctrl-Z: the text ends here, wherever it stands.
constexpr char MarkerLead = '~';
constexpr LineStyle LinuxStartStyle = 7;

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
    LineReader(ByteSource& source, const Reading& reading)
        : source(source),
          lineBreak(reading.unixLineEnds ? LineFeed : CarriageReturn),
          pcBreaks(!reading.unixLineEnds) {}

    /// True when no byte is left, or the next one is 26.
    bool textEnded() { return !fill() || buffer[begin] == EndOfText; }
    /// True when the text ended at a 26 (not at the end of the source).
    bool endedAtCtrlZ() { return fill() && buffer[begin] == EndOfText; }
    /// The line where the 26 stands: the last one read, if the 26 cut it short.
    int ctrlZLine() const { return lastLineCut ? linesRead : linesRead + 1; }

    /// Reads the next line's first 80 characters; the rest of it and its break are skipped.
    void readLine(LineText& line);

    /// Counts the bytes left, after the text ended at a Ctrl-Z.
    std::size_t countRest();

    const std::optional<FileFailure>& failure() const { return failed; }
    /// The last line's number in the file, and its length before the cut.
    int lineNumber() const { return linesRead; }
    int lineLength() const { return static_cast<int>(length); }
    /// Whether a CR was seen, and a byte beyond ASCII among the characters kept.
    bool sawCarriageReturn() const { return carriageReturnSeen; }
    bool keptNonAscii() const { return nonAsciiKept; }

private:
    bool fill();
    void skipRestOfLine();
    void endLine(const char* breakAt);

    ByteSource& source;
    char lineBreak;
    bool pcBreaks;
    std::array<char, 128 * 1024>& buffer = readBuffer;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool skipping = false;
    bool exhausted = false;
    std::optional<FileFailure> failed;
    int linesRead = 0;
    std::size_t length = 0;
    bool carriageReturnSeen = false;
    bool nonAsciiKept = false;
    bool lastLineCut = false;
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
    length = 0;
    ++linesRead;
    while (fill()) {
        std::size_t room = LineCapacity - line.length;
        const char* from = buffer.data() + begin;
        const char* last = from + std::min(room, end - begin);
        char breakByte = lineBreak;
        const char* stop = std::find_if(from, last, [breakByte](char c) { return c == breakByte || c == EndOfText; });
        unsigned char highBits = 0;
        for (const char* c = from; c != stop; ++c) highBits |= static_cast<unsigned char>(*c);
        nonAsciiKept = nonAsciiKept || (highBits & 0x80) != 0;
        std::copy(from, stop, line.bytes.data() + line.length);
        line.length += static_cast<std::uint8_t>(stop - from);
        length += static_cast<std::size_t>(stop - from);
        begin += static_cast<std::size_t>(stop - from);
        if (stop != last) return endLine(stop);
        if (line.length == LineCapacity) return skipRestOfLine();
    }
}

// The line is full: skip to its break without looking at each byte.
void LineReader::skipRestOfLine() {
    while (fill()) {
        const char* from = buffer.data() + begin;
        std::size_t left = end - begin;
        auto* breakAt = static_cast<const char*>(std::memchr(from, lineBreak, left));
        std::size_t searched = breakAt ? static_cast<std::size_t>(breakAt - from) : left;
        if (auto* endOfText = static_cast<const char*>(std::memchr(from, EndOfText, searched))) breakAt = endOfText;
        if (breakAt) {
            skipping = false;
            length += static_cast<std::size_t>(breakAt - from);
            return endLine(breakAt);
        }
        length += left;
        begin = end;
        skipping = true;
    }
}

// A CR ends the line, and an LF right after it belongs to the break; where
// lines end with LF alone, an LF ends it. A 26 ends the text and stays
// unread, so that `textEnded` sees it.
void LineReader::endLine(const char* breakAt) {
    begin = static_cast<std::size_t>(breakAt - buffer.data());
    lastLineCut = *breakAt == EndOfText;
    if (lastLineCut) return;
    ++begin;
    carriageReturnSeen = carriageReturnSeen || *breakAt == CarriageReturn;
    if (pcBreaks && fill() && buffer[begin] == LineFeed) ++begin;
}

std::size_t LineReader::countRest() {
    ++begin;  // The 26 itself.
    std::size_t rest = 0;
    skipping = true;
    while (fill()) {
        rest += end - begin;
        begin = end;
    }
    return rest;
}

// UTF-8 read from `inner`, handed on in code page 437. A character the code
// page lacks becomes "?", and so does one whose byte the console would act on
// (bell, backspace, line feed, carriage return) or that would end the text
// (Ctrl-Z): "♪" in a UTF-8 document must not break its line.
class Utf8ToCp437 final : public ByteSource {
public:
    explicit Utf8ToCp437(ByteSource& inner) : inner(inner) {}

    ReadResult read(std::span<char> buffer) override;

private:
    ByteSource& inner;
    std::array<char, 4> carried{};
    std::size_t carriedLength = 0;
};

char cp437For(char32_t character) {
    if (character < 0x80) return static_cast<char>(character);
    std::optional<std::uint8_t> byte = unicodeToCp437(character);
    if (!byte || *byte == 7 || *byte == 8 || *byte == 10 || *byte == 13 || *byte == 26) return '?';
    return static_cast<char>(*byte);
}

// Turns the UTF-8 in `buffer`, after the bytes carried over from the last
// read, into code page 437 in place; each character takes one byte, never more.
ReadResult Utf8ToCp437::read(std::span<char> buffer) {
    std::copy_n(carried.data(), carriedLength, buffer.data());
    ReadResult result = inner.read(buffer.subspan(carriedLength));
    std::size_t available = carriedLength + result.count;
    bool last = result.count == 0;
    carriedLength = 0;
    std::size_t out = 0;
    for (std::size_t at = 0; at < available;) {
        auto lead = static_cast<unsigned char>(buffer[at]);
        std::size_t length = std::max<std::size_t>(utf8Length(lead), 1);  // Not a lead byte: one "?".
        if (at + length > available) {
            if (last) {
                buffer[out++] = '?';  // A character cut off by the end of the file.
                break;
            }
            carriedLength = available - at;
            std::copy_n(buffer.data() + at, carriedLength, carried.data());
            break;
        }
        char32_t character = length == 1 ? (lead < 0x80 ? lead : U'?') : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            character = character << 6 | (static_cast<unsigned char>(buffer[at + i]) & 0x3F);
        }
        buffer[out++] = cp437For(character);
        at += length;
    }
    if (out == 0 && carriedLength > 0 && !last) return read(buffer);
    return {out, result.failure};
}

// Whether a text is valid UTF-8, and holds a character beyond ASCII, read to
// its end (the end of the source, or a Ctrl-Z).
struct Utf8Check {
    bool valid = true;
    bool beyondAscii = false;
    bool ended = false;
    int continuations = 0;
    unsigned char low = 0x80;  // the range of the next continuation byte
    unsigned char high = 0xBF;

    void check(std::string_view bytes) {
        for (char c : bytes) {
            auto byte = static_cast<unsigned char>(c);
            if (continuations == 0 && byte == EndOfText) {
                ended = true;
                return;
            }
            if (continuations > 0) {
                if (byte < low || byte > high) return fail();
                --continuations;
                low = 0x80;
                high = 0xBF;
                continue;
            }
            if (byte < 0x80) continue;
            beyondAscii = true;
            std::size_t length = utf8Length(byte);
            if (length < 2) return fail();
            continuations = static_cast<int>(length) - 1;
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            if (byte == 0xE0) low = 0xA0;
            if (byte == 0xED) high = 0x9F;
            if (byte == 0xF0) low = 0x90;
            if (byte == 0xF4) high = 0x8F;
        }
    }
    void fail() {
        valid = false;
        ended = true;
    }
    bool utf8() const { return valid && continuations == 0 && beyondAscii; }
};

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

// clang-format off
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
// clang-format on

bool isMarkerLine(const LineText& line) { return line.length > 0 && line.bytes[0] == MarkerLead; }

// Applies the marker whose text equals the line exactly; any other line does
// nothing. True if the line was a marker.
bool applyMarker(const LineText& line, LoaderStyles& styles, Document& document) {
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
        return true;
    }
    return false;
}

}  // namespace

namespace {

// Reads the whole text of `source` to tell whether it is UTF-8.
std::optional<FileFailure> checkUtf8(ByteSource& source, Utf8Check& check) {
    while (!check.ended) {
        ReadResult result = source.read(std::span(readBuffer).first(LineRead));
        if (result.failure) return result.failure;
        if (result.count == 0) break;
        check.check(std::string_view(readBuffer.data(), result.count));
    }
    return std::nullopt;
}

struct PassFacts {
    bool sawCarriageReturn = false;
    bool keptNonAscii = false;
};

// One pass over the text, telling `observer` (if any) of each line.
std::optional<FileFailure> readOnePass(ByteSource& source, Document& document, const Reading& reading,
                                       LoadObserver* observer, PassFacts& facts) {
    Utf8ToCp437 transcoded(source);
    LineReader reader(reading.utf8 ? static_cast<ByteSource&>(transcoded) : source, reading);
    // A PC document begins in colour 0, black, until its first marker. A
    // document written on Linux is more often plain text than marked up:
    // it begins in light grey, so that it shows.
    LineStyle first = reading.unixLineEnds || reading.utf8 ? LinuxStartStyle : 0;
    LoaderStyles styles{first, first};
    int marksSeen = 0;
    document.endIndex = 1;
    document.marks[document.markCount] = 0;
    // Tells the observer what became of the line just read.
    auto tell = [&](const LineText& line, LoadObserver::Fate fate, LoaderStyles before) {
        if (!observer) return;
        observer->line({reader.lineNumber(), reader.lineLength(), line, fate, document.endIndex, before.current,
                        styles.current, before.saved, styles.saved, marksSeen});
    };
    while (document.endIndex < SlotCount && !reader.textEnded()) {
        LineText& slot = document.lines[document.endIndex];
        reader.readLine(slot);
        // Marker lines, and the empty lines right after them, pass through the
        // slot without keeping it; the content line that follows takes it.
        if (isMarkerLine(slot)) {
            bool ended = false;
            do {
                LoaderStyles before = styles;
                bool marker = applyMarker(slot, styles, document);
                if (marker && slot.view() == "~MARK~") ++marksSeen;
                tell(slot,
                     marker             ? LoadObserver::Fate::Marker
                     : slot.length == 0 ? LoadObserver::Fate::SkippedEmpty
                                        : LoadObserver::Fate::UnknownMarker,
                     before);
                if (reader.textEnded()) {
                    slot = LineText{};
                    ended = true;
                    break;
                }
                reader.readLine(slot);
            } while (isMarkerLine(slot) || slot.length == 0);
            if (ended) break;
        }
        document.styles[document.endIndex] = styles.current;
        tell(slot, LoadObserver::Fate::Stored, styles);
        ++document.endIndex;
    }
    if (observer) {
        LineText unread;
        while (!reader.failure() && !reader.textEnded()) {
            reader.readLine(unread);
            tell(unread, LoadObserver::Fate::NotRead, styles);
        }
        if (!reader.failure() && reader.endedAtCtrlZ()) observer->endedAtCtrlZ(reader.ctrlZLine(), reader.countRest());
    }
    facts = {reader.sawCarriageReturn(), reader.keptNonAscii()};
    return reader.failure();
}

std::optional<FileFailure> openSource(DocumentFile& file, const DocumentSource& source) {
    switch (source.kind) {
    case DocumentSource::Kind::DefaultFile: return file.open(source.path, true);
    case DocumentSource::Kind::NamedFile: return file.open(source.path, false);
    case DocumentSource::Kind::StandardInput: return file.openStandardInput();
    }
    return std::nullopt;
}

// Reads the document again from its start, in `reading`. The tables are
// emptied in place: a whole empty Document would be built on the stack.
std::optional<FileFailure> readAgain(DocumentFile& file, Document& document, const Reading& reading,
                                     LoadObserver* observer, PassFacts& facts) {
    document.lines.fill(LineText{});
    document.styles.fill(0);
    document.marks.fill(0);
    document.markCount = 0;
    document.endIndex = 1;
    return readOnePass(file, document, reading, observer, facts);
}

}  // namespace

Document& programDocument() {
    static Document document;
    return document;
}

const std::vector<std::string_view>& markerTexts() {
    static const std::vector<std::string_view> texts = [] {
        std::vector<std::string_view> all;
        for (const Marker& marker : markers) all.push_back(marker.text);
        return all;
    }();
    return texts;
}

std::optional<FileFailure> readDocument(ByteSource& source, Document& document, Reading reading,
                                        LoadObserver* observer) {
    PassFacts facts;
    return readOnePass(source, document, reading, observer, facts);
}

// The PC's reading first. A document in which it found no CR has Unix line
// ends; one whose kept characters go beyond ASCII may be UTF-8, which only a
// look at the whole text can tell. Either is read again from the start; a
// pipe too long to read again keeps the PC's reading.
std::optional<FileFailure> loadDocument(const DocumentSource& source, Document& document, Reading& used,
                                        bool (*stopRequested)(), LoadObserver* observer) {
    DocumentFile file(stopRequested);
    used = Reading{};
    std::optional<FileFailure> failure = openSource(file, source);
    if (failure) return failure;
    // With an observer, each pass would tell it of every line: the passes
    // that choose the reading go without.
    PassFacts facts;
    failure = readOnePass(file, document, used, nullptr, facts);
    if (!failure && !facts.sawCarriageReturn && file.rewind()) {
        used.unixLineEnds = true;
        failure = readAgain(file, document, used, nullptr, facts);
    }
    if (!failure && facts.keptNonAscii && file.rewind()) {
        Utf8Check check;
        failure = checkUtf8(file, check);
        if (!failure && check.utf8() && file.rewind()) {
            used.utf8 = true;
            failure = readAgain(file, document, used, nullptr, facts);
        }
    }
    if (!failure && observer && file.rewind()) failure = readAgain(file, document, used, observer, facts);
    if (!failure) failure = file.close();
    return failure;
}
