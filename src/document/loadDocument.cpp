#include "document/loadDocument.hpp"

#include "document/DocumentFile.hpp"

#include <array>
#include <string_view>

namespace {

// A PC document begins in colour 0, black, until its first marker. A
// document written on Linux is more often plain text than marked up: it
// begins in light grey, so that it shows.
constexpr LineStyle LinuxStartStyle = 7;

// Reads the whole text of `source` to tell whether it is UTF-8.
std::optional<FileFailure> checkUtf8(ByteSource& source, Utf8Check& check) {
    std::array<char, 128 * 1024>& buffer = readBuffer();
    while (!check.decided()) {
        ReadResult result = source.read(std::span(buffer).first(8 * 1024));
        if (result.failure) return result.failure;
        if (result.count == 0) break;
        check.check(std::string_view(buffer.data(), result.count));
    }
    return std::nullopt;
}

// The raw bytes' first three, to tell a byte-order mark.
class FirstBytes final : public ByteSource {
public:
    explicit FirstBytes(ByteSource& inner) : inner(inner) {}

    ReadResult read(std::span<char> buffer) override {
        ReadResult result = inner.read(buffer);
        for (std::size_t i = 0; i < result.count && seen < head.size(); ++i) head[seen++] = buffer[i];
        return result;
    }
    bool byteOrderMark() const { return seen == head.size() && std::string_view(head.data(), 3) == "\xef\xbb\xbf"; }

private:
    ByteSource& inner;
    std::array<char, 3> head{};
    std::size_t seen = 0;
};

struct PassFacts {
    bool sawCarriageReturn = false;
    bool keptNonAscii = false;
};

// One pass over the text: the lines into the slots, the marks into the
// table, and each line told to `observer`, if any.
class Pass {
public:
    Pass(ByteSource& source, Document& document, const Reading& reading, LoadObserver* observer)
        : raw(source),
          transcoded(raw),
          reader(reading.utf8 ? static_cast<ByteSource&>(transcoded) : raw, reading.unixLineEnds),
          utf8(reading.utf8),
          document(document),
          rules(reading.unixLineEnds || reading.utf8 ? LinuxStartStyle : 0),
          observer(observer) {}

    std::optional<FileFailure> run(PassFacts& facts) {
        document.endIndex = 1;
        document.marks[document.markCount] = 0;
        while (document.endIndex < Document::SlotCount && !reader.textEnded()) readIntoSlot();
        if (observer) tellTheRest();
        facts = {reader.sawCarriageReturn(), reader.keptNonAscii()};
        return reader.failure();
    }

private:
    // Marker lines, and the empty lines right after them, pass through the
    // slot without keeping it; the content line that follows takes it.
    void readIntoSlot() {
        LineText& slot = document.lines[document.endIndex];
        reader.readLine(slot);
        MarkerRules before = rules;
        MarkerRules::Outcome outcome = rules.take(slot.view(), slot.length);
        if (outcome.marker && outcome.marker->action == MarkerAction::Mark) recordMark();
        tell(slot, outcome, before);
        if (outcome.fate != LineFate::Stored) {
            slot = LineText{};
            return;
        }
        document.styles[document.endIndex] = rules.current();
        ++document.endIndex;
    }

    // Marks beyond the ninth have no key to reach them and are dropped.
    void recordMark() {
        ++marksSeen;
        if (document.markCount < MarkCapacity) document.marks[++document.markCount] = document.endIndex;
    }

    // The lines the program never reads, and the bytes after a Ctrl-Z.
    void tellTheRest() {
        std::int64_t firstUnread = reader.nextLine();
        std::int64_t unread = reader.skipLines();
        if (reader.failure()) return;
        if (unread > 0) observer->unreadLines(firstUnread, unread);
        if (reader.endedAtCtrlZ()) observer->endedAtCtrlZ(reader.ctrlZLine(), reader.countRest());
    }

    void tell(const LineText& line, MarkerRules::Outcome outcome, const MarkerRules& before) {
        if (!observer) return;
        if (!byteOrderMarkTold && raw.byteOrderMark()) observer->byteOrderMark(utf8);
        byteOrderMarkTold = true;
        observer->line({reader.editorLine(), reader.lineLength(), line, outcome.fate, outcome.marker, document.endIndex,
                        before.current(), rules.current(), before.saved(), rules.saved(), marksSeen});
    }

    FirstBytes raw;
    Utf8ToCp437 transcoded;
    LineReader reader;
    bool utf8;
    bool byteOrderMarkTold = false;
    Document& document;
    MarkerRules rules;
    LoadObserver* observer;
    int marksSeen = 0;
};

std::optional<FileFailure> openSource(DocumentFile& file, const DocumentSource& source) {
    switch (source.kind) {
    case DocumentSource::Kind::DefaultFile: return file.open(source.path, true);
    case DocumentSource::Kind::NamedFile: return file.open(source.path, false);
    case DocumentSource::Kind::StandardInput: return file.openStandardInput();
    }
    return std::nullopt;
}

// The tables emptied in place: a whole empty Document would be built on the stack.
void emptyDocument(Document& document) {
    document.lines.fill(LineText{});
    document.styles.fill(0);
    document.marks.fill(0);
    document.markCount = 0;
    document.endIndex = 1;
}

// Reads the document again from its start, in `reading`.
std::optional<FileFailure> readAgain(DocumentFile& file, Document& document, const Reading& reading,
                                     LoadObserver* observer, PassFacts& facts) {
    emptyDocument(document);
    return Pass(file, document, reading, observer).run(facts);
}

// A stream that cannot be read again whole is read once: its reading is
// chosen from its first 4 MiB, which are kept to be read again, as the PC's
// rules would choose it were that all of it.
Reading streamReading(DocumentFile& file, std::optional<FileFailure>& failure) {
    Reading reading;
    std::string_view start;
    failure = file.prefetch(start);
    if (failure) return reading;
    start = start.substr(0, start.find(EndOfText));
    Utf8Check check;
    check.check(start);
    reading.unixLineEnds = start.find('\r') == std::string_view::npos;
    reading.utf8 = check.validSoFar() && !check.cutShort() && check.beyondAsciiSoFar();
    return reading;
}

// The PC's reading first. A document in which it found no CR has Unix line
// ends; one whose kept characters go beyond ASCII may be UTF-8, which only a
// look at the whole text can tell. Either is read again from the start.
std::optional<FileFailure> chooseAndRead(DocumentFile& file, Document& document, Reading& used) {
    PassFacts facts;
    std::optional<FileFailure> failure = Pass(file, document, used, nullptr).run(facts);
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
    return failure;
}

}  // namespace

std::optional<FileFailure> readDocument(ByteSource& source, Document& document, Reading reading,
                                        LoadObserver* observer) {
    PassFacts facts;
    return Pass(source, document, reading, observer).run(facts);
}

std::optional<FileFailure> loadDocument(const DocumentSource& source, Document& document, Reading& used,
                                        bool (*stopRequested)(), LoadObserver* observer, std::string* nameOpened) {
    DocumentFile file(stopRequested);
    used = Reading{};
    // A document loaded before is emptied; a new one is left untouched, so
    // that only the memory it fills is taken.
    if (document.endIndex != 1 || document.markCount != 0) emptyDocument(document);
    std::optional<FileFailure> failure = openSource(file, source);
    if (failure) return failure;
    if (nameOpened) *nameOpened = file.name();
    PassFacts facts;
    if (file.regular()) {
        // With an observer, each pass would tell it of every line: the
        // passes that choose the reading go without.
        failure = chooseAndRead(file, document, used);
        if (!failure && observer && file.rewind()) {
            observer->readingChosen(used);
            failure = readAgain(file, document, used, observer, facts);
        }
    } else {
        used = streamReading(file, failure);
        if (!failure && observer) observer->readingChosen(used);
        if (!failure && file.rewind()) failure = Pass(file, document, used, observer).run(facts);
    }
    if (!failure) failure = file.close();
    return failure;
}
