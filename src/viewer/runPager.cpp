#include "viewer/runPager.hpp"

#include "codepage/Decimal.hpp"
#include "codepage/Utf8.hpp"
#include "codepage/VisibleText.hpp"
#include "console/BreakRequest.hpp"
#include "display/ViewPage.hpp"
#include "display/ViewText.hpp"
#include "document/DocumentFile.hpp"
#include "document/NamedDocument.hpp"
#include "document/TextSearch.hpp"
#include "viewer/PagerState.hpp"

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// A read that takes longer than this says how far it has come, and says it
// again this often.
constexpr auto QuietRead = std::chrono::milliseconds(250);
constexpr auto ProgressEvery = std::chrono::milliseconds(100);

// Between keys, a file is read on to its end in slices of this size, so that
// its length is soon known and a key is never kept waiting long. The first
// slice comes before the first screen: a document no longer is known whole
// when it shows.
constexpr std::uint64_t IdleSlice = 8 * 1024 * 1024;
constexpr std::uint64_t FirstSlice = 16 * 1024;
// About a frame of a display: time for the terminal to show the first screen.
constexpr int FirstScreenPause = 16;

// The status row's words, put together at every key: in a buffer of their
// own, where a dozen appends to a string, each with its own check of room,
// made a good part of the code a key runs; and each kind of number by one
// copy of its code, not one for each number said. The words of a position
// take at most about a hundred bytes.
class Words {
public:
    void put(std::string_view text) {
        std::memcpy(bytes + size, text.data(), text.size());
        size += text.size();
    }
    void putDecimal(std::int64_t number) { size += ::putDecimal(bytes + size, number); }
    // 1234567 as "1,234,567".
    [[gnu::noinline]] void putThousands(std::int64_t number) {
        char digits[24];
        char* end = digits + sizeof digits;
        char* begin = decimalDigits(number, end);
        for (char* at = begin; at != end; ++at) {
            if (at != begin && (end - at) % 3 == 0 && at[-1] != '-') bytes[size++] = ',';
            bytes[size++] = *at;
        }
    }
    std::string_view text() const { return {bytes, size}; }
    void clear() { size = 0; }

private:
    char bytes[160];
    std::size_t size = 0;
};

std::string thousands(std::int64_t number) {
    Words words;
    words.putThousands(number);
    return std::string(words.text());
}

std::string megabytes(std::uint64_t bytes) {
    if (bytes < 10 * 1024 * 1024) return thousands(static_cast<std::int64_t>(bytes / 1024)) + " KiB";
    return thousands(static_cast<std::int64_t>(bytes / (1024 * 1024))) + " MiB";
}

std::string utf8Of(std::u32string_view text) {
    std::string bytes;
    for (char32_t c : text) appendUtf8(bytes, c);
    return bytes;
}

// The matches of the search on each line of the page, in reverse video.
class SearchHighlighter final : public Highlighter {
public:
    explicit SearchHighlighter(const SearchPattern& pattern) : pattern(pattern) {}

    void matches(std::string_view line, std::vector<ByteRange>& found) const override {
        pattern.matchesIn(line, ranges);
        for (const auto& [first, end] : ranges) found.push_back({first, end});
    }

private:
    const SearchPattern& pattern;
    mutable std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
};

std::string readingName(const Reading& reading) {
    std::string text = reading.utf8 ? "UTF-8" : "code page 437";
    return text + (reading.unixLineEnds ? ", Unix line ends" : ", CR LF line ends");
}

class Pager {
public:
    Pager(Console& console, NamedDocument& document, std::string name)
        : console(console), document(document), name(std::move(name)) {}

    [[noreturn]] void run();

private:
    void draw();
    void handle(ConsoleKey key);
    void handlePrompt(ConsoleKey key);
    void search(bool forward, std::int64_t from);
    void startSearch(Command command);
    bool satisfy(const Need& need);
    bool readOn(const std::function<bool()>& enough);
    void beginLongWork();
    bool goOn(const std::function<std::string()>& progress);
    void readSlice(std::uint64_t bytes);
    std::string readProgress() const;
    KnownLines known() const;
    StatusText status();
    void describePosition();
    std::string info() const;
    bool idleWork() const { return !document.stream() && !document.lines().complete(); }

    Console& console;
    NamedDocument& document;
    std::string name;
    /// Where the view stands, long and short, for the status row: kept from
    /// key to key, so that saying it again takes no memory. With a search
    /// pattern, the long form says it too, in `positionWithPattern`.
    Words position;
    Words shortPosition;
    std::string positionWithPattern;
    StatusRow statusRow;
    PagerState state;
    ViewPage page;
    /// The patterns of this run, the newest last, for Up and Down at the prompt.
    std::vector<std::u32string> history;
    std::optional<SearchPattern> pattern;
    std::optional<SearchHighlighter> highlighter;
    /// The first screen is shown: from now on Ctrl+C stops a long read, and
    /// the view goes on; before, it ends Velor as while the document opens.
    bool started = false;
    bool interrupted = false;
    Clock::time_point readStarted;
    Clock::time_point progressShown;
};

KnownLines Pager::known() const {
    const LineIndex& lines = document.lines();
    return {lines.knownLines(), lines.complete(), lines.marks()};
}

// Kept apart from runPager, which opens the document: the loop runs at every key.
[[noreturn, gnu::hot, gnu::noinline]] void Pager::run() {
    if (!document.stream()) readSlice(FirstSlice);
    for (;;) {
        if (state.quitRequested) console.endProgram(0);
        draw();
        if (state.prompt.open) {
            handlePrompt(console.readKey(true));
            continue;
        }
        if (idleWork() && !breakRequested()) {
            // A resize between slices is laid out at once, as during a wait.
            if (console.followWindow()) continue;
            if (std::optional<ConsoleKey> key = console.keyTyped()) {
                handle(*key);
                continue;
            }
            console.showNow();
            bool firstScreen = !started;
            started = true;
            // The terminal draws the first screen before the document is
            // read on: reading at once would take the processor from it.
            if (firstScreen && console.typedWithin(FirstScreenPause)) continue;
            readSlice(IdleSlice);
            continue;
        }
        ConsoleKey key = console.readKey();
        started = true;
        handle(key);
    }
}

[[gnu::hot]] void Pager::draw() {
    CellGrid& grid = console.canvas();
    state.rows = grid.rows() - 1;
    state.columns = grid.columns();
    if (state.help) {
        drawHelpPage(grid);
        page.forget();
        drawStatusRow(grid, {"Help: any key goes back to the document", "", "", "", true});
        return;
    }
    satisfy({Need::Lines, state.top + state.rows});
    page.draw(grid, document, {state.top, state.left}, console.showsUnicode(), highlighter ? &*highlighter : nullptr);
    if (state.prompt.open) {
        drawPromptRow(grid, state.prompt.forward ? U"/" : U"?", state.prompt.text, state.prompt.cursor);
    } else {
        statusRow.draw(grid, status());
    }
}

// "/" and "?" open the prompt; n and N search again for the pattern, from
// the line of the last match, the same way or the other.
void Pager::startSearch(Command command) {
    switch (command) {
    case Command::SearchForward:
    case Command::SearchBackward:
        state.prompt = Prompt{};
        state.prompt.open = true;
        state.prompt.forward = command == Command::SearchForward;
        return;
    case Command::NextMatch:
    case Command::MatchBefore: {
        if (!pattern) {
            state.message = "no search yet: / searches";
            return;
        }
        bool forward = state.patternForward == (command == Command::NextMatch);
        std::int64_t from = state.lastMatch > 0 ? state.lastMatch : state.top + 1;
        return search(forward, forward ? from + 1 : from);
    }
    default: return;
    }
}

void Pager::handlePrompt(ConsoleKey key) {
    if (key.scan == ScanResize) return;
    switch (applyPromptKey(state.prompt, key, history)) {
    case PromptAction::Edit: return;
    case PromptAction::Cancel: state.prompt.open = false; return;
    case PromptAction::Search: break;
    }
    state.prompt.open = false;
    state.pattern = state.prompt.text;
    state.patternForward = state.prompt.forward;
    state.lastMatch = 0;
    page.forget();
    highlighter.reset();
    pattern.reset();
    // The empty pattern turns the search off.
    if (state.pattern.empty()) return;
    if (history.empty() || history.back() != state.pattern) history.push_back(state.pattern);
    pattern.emplace(state.pattern, document.reading().utf8);
    highlighter.emplace(*pattern);
    // A new search starts after the line on row 1, or before it.
    search(state.patternForward, state.patternForward ? state.top + 2 : state.top + 1);
}

// Searches from line `from` on (forward) or before it; the line of a match
// comes to row 1, but the page goes no further than the last.
void Pager::search(bool forward, std::int64_t from) {
    if (!satisfy({Need::Everything})) return;
    beginLongWork();
    std::optional<FileFailure> failure;
    std::optional<std::int64_t> line = findLine(
        document, *pattern, from, forward,
        [this](std::uint64_t looked) {
            return goOn([looked] { return "searching: " + megabytes(looked) + " looked at"; });
        },
        failure);
    if (interrupted) {
        state.message = "search stopped";
    } else if (failure) {
        state.message = std::string("cannot read on: ") + std::strerror(failure->systemError);
    } else if (!line) {
        state.message = "Pattern not found: " + utf8Of(state.pattern);
    } else {
        state.lastMatch = *line;
        state.top = std::min(*line - 1, lastPageTop(state, known()));
    }
}

[[gnu::hot]] void Pager::handle(ConsoleKey key) {
    state.message.clear();
    if (state.help && key.scan != ScanResize) {
        state.help = false;
        return;
    }
    int mark = 0;
    Command command = commandOf(key, mark);
    if (command == Command::Resize) {
        CellGrid& grid = console.canvas();
        state.rows = grid.rows() - 1;
        state.columns = grid.columns();
    }
    if (command == Command::SearchForward || command == Command::SearchBackward || command == Command::NextMatch ||
        command == Command::MatchBefore) {
        return startSearch(command);
    }
    Need need = needOf(state, command, mark);
    if (!satisfy(need)) return;
    std::int64_t widest = 0;
    if (need.kind == Need::Widths) {
        widest = page.widestLine(document, {state.top, state.left}, state.rows, need.value, console.showsUnicode());
    }
    applyCommand(state, command, mark, known(), widest);
    if (state.infoAsked) {
        state.infoAsked = false;
        state.message = info();
    }
}

[[gnu::hot]] bool Pager::satisfy(const Need& need) {
    const LineIndex& lines = document.lines();
    // Most keys need lines already known: no reading is set up for them.
    if (lines.complete() || (need.kind == Need::Lines && lines.knownLines() >= need.value)) return true;
    switch (need.kind) {
    case Need::Lines: return readOn([&] { return lines.knownLines() >= need.value; });
    case Need::Everything: return readOn([] { return false; });
    case Need::Mark: return readOn([&] { return static_cast<std::int64_t>(lines.marks().size()) >= need.value; });
    default: return true;
    }
}

// Reads on, the document not read whole, until `enough`; false when Ctrl+C
// stopped it, which the status row then says.
bool Pager::readOn(const std::function<bool()>& enough) {
    if (enough()) return true;
    beginLongWork();
    auto progress = [this] { return readProgress(); };
    std::optional<FileFailure> failure = document.readOn(enough, [&] { return goOn(progress); });
    if (failure && failure->stopped) {
        goOn(progress);
    } else if (failure) {
        state.message = std::string("cannot read on: ") + std::strerror(failure->systemError);
    }
    if (interrupted) state.message = "stopped reading at line " + thousands(document.lines().knownLines());
    return !interrupted && !breakRequested();
}

void Pager::beginLongWork() {
    readStarted = Clock::now();
    progressShown = readStarted;
    interrupted = false;
}

// Asked between the pieces of a read or a search: Ctrl+C stops it, once the
// view is shown; any other break ends Velor at the next look for a key. When
// it takes long, the status row says how far it is: `progress`.
bool Pager::goOn(const std::function<std::string()>& progress) {
    if (breakRequested()) {
        if (started && onlyInterruptKey()) {
            withdrawInterrupt();
            interrupted = true;
        }
        return false;
    }
    Clock::time_point now = Clock::now();
    if (started && now - readStarted > QuietRead && now - progressShown > ProgressEvery) {
        drawStatusRow(console.canvas(), {progress(), "", "", "Ctrl+C stops", true});
        console.showNow();
        progressShown = now;
    }
    return true;
}

std::string Pager::readProgress() const {
    const LineIndex& lines = document.lines();
    std::string read = "reading: line " + thousands(lines.knownLines()) + ", " + megabytes(lines.bytesRead());
    if (!document.stream() && document.size() > 0) {
        read += " of " + megabytes(document.size()) + " (" + std::to_string(lines.bytesRead() * 100 / document.size()) +
                "%)";
    }
    return read;
}

void Pager::readSlice(std::uint64_t bytes) {
    std::uint64_t until = document.lines().bytesRead() + bytes;
    const LineIndex& lines = document.lines();
    document.readOn([&] { return lines.bytesRead() >= until; }, [] { return !breakRequested(); });
}

// "lines 25-48 of 219 (21%)", "lines 25-48 of 219+" while the lines are
// not all known; short: "25-48/219", "25-48/219+".
void Pager::describePosition() {
    const LineIndex& lines = document.lines();
    std::int64_t total = lines.knownLines();
    std::int64_t first = state.top + 1;
    std::int64_t last = std::min(state.top + state.rows, total);
    Words& words = position;
    words.clear();
    positionWithPattern.clear();
    if (lines.complete() && total == 0) {
        words.put("no lines");
    } else {
        if (first <= last) {
            words.put("lines ");
            words.putThousands(first);
            words.put("-");
            words.putThousands(last);
        } else {
            words.put("after the last line");
        }
        words.put(" of ");
        words.putThousands(total);
        if (lines.complete()) {
            words.put(" (");
            words.putDecimal(std::max<std::int64_t>(last, 0) * 100 / total);
            words.put("%)");
        } else {
            words.put("+");
        }
        if (state.left > 0) {
            words.put(", column ");
            words.putThousands(state.left + 1);
        }
        if (pattern) {
            positionWithPattern = words.text();
            positionWithPattern += state.patternForward ? "  /" : "  ?";
            positionWithPattern += utf8Of(state.pattern);
        }
    }
    Words& brief = shortPosition;
    brief.clear();
    brief.putDecimal(first);
    brief.put("-");
    brief.putDecimal(last);
    brief.put("/");
    brief.putDecimal(total);
    if (!lines.complete()) brief.put("+");
}

StatusText Pager::status() {
    describePosition();
    bool message = !state.message.empty();
    std::string_view where = positionWithPattern.empty() ? position.text() : positionWithPattern;
    return {message ? state.message : name, where, shortPosition.text(), "q quit  / search  h help", message};
}

std::string Pager::info() const {
    const LineIndex& lines = document.lines();
    std::string text = name + ": " + megabytes(document.size()) + ", ";
    text += lines.complete() ? thousands(lines.knownLines()) + " lines" : "lines still being read";
    text += ", " + std::to_string(lines.markCount()) + (lines.markCount() == 1 ? " mark, " : " marks, ");
    text += readingName(document.reading());
    if (document.kind().byteOrderMark) text += ", with a byte-order mark";
    return text;
}

}  // namespace

void runPager(Console& console, const PagerOptions& options) {
    NamedDocument document(breakRequested);
    std::string shownName = options.standardInput ? "standard input" : visibleText(options.path);
    if (std::optional<FileFailure> failure = document.open(options.path, options.standardInput)) {
        if (failure->stopped) console.endProgram(BreakStatus);
        console.failWith(failure->code, unreadableDocumentMessage(options.path, *failure));
    }
    if (document.kind().notText && !options.force) {
        console.failWith(NotTextStatus,
                         "velor: " + visibleText(options.path) + ": not a text document (use --force to show it)");
    }
    Pager(console, document, shownName).run();
}
