#include "author/exportDocument.hpp"

#include "author/ExportWriter.hpp"
#include "author/renderLine.hpp"
#include "display/LineLayout.hpp"
#include "display/StyleRuns.hpp"
#include "document/NamedDocument.hpp"
#include "document/PlainLines.hpp"

#include <algorithm>
#include <vector>

namespace {

// The marks whose jump puts `slot` on the top row of the screen; those past
// the last line are placed after it.
std::vector<int> marksShowing(const Document& document, int slot) {
    std::vector<int> marks;
    for (int mark = 1; mark <= document.markCount; ++mark) {
        if (document.marks[mark] + 1 == slot) marks.push_back(mark);
    }
    return marks;
}

}  // namespace

void exportDocument(const Document& document, ExportFormat format, std::string_view title, std::string& out) {
    std::unique_ptr<ExportWriter> writer = ExportWriter::create(format, out);
    writer->beginPage(title);
    for (int slot = 1; slot < document.endIndex; ++slot) {
        std::vector<ExportedRow> rows = renderLine(document.lines[slot], document.styles[slot]);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            writer->beginRow(row == 0 ? marksShowing(document, slot) : std::vector<int>{});
            for (const Cell& cell : rows[row]) {
                char32_t character = cell.character;
                writer->cell(cell, std::u32string_view(&character, 1));
            }
            writer->endRow();
        }
    }
    std::vector<int> afterTheEnd;
    for (int mark = 1; mark <= document.markCount; ++mark) {
        if (document.marks[mark] + 1 >= document.endIndex) afterTheEnd.push_back(mark);
    }
    writer->endPage(afterTheEnd, document.markCount);
}

namespace {

// How much output gathers before it is passed on.
constexpr std::size_t OutputPiece = 64 * 1024;

// A line longer than this is laid out as it comes, not kept whole.
constexpr std::size_t LongestKeptLine = 1024 * 1024;

// Each stored line laid out as the view lays it out, its cells handed to the
// writer as they come. A cell waits for the combining marks that may follow it.
class NamedExport final : public StoredLineReceiver, private LineSink {
public:
    NamedExport(ExportWriter& writer, const Reading& reading, std::string& out, const std::function<void()>& flush)
        : writer(writer), utf8(reading.utf8), lineBreak(reading.unixLineEnds ? '\n' : '\r'), out(out), flush(flush) {}

    void lineBegins(std::int64_t line, LineStyle style) override {
        layout = LineLayout(style, utf8, true);
        lineStyle = style;
        text = {};
        kept.clear();
        streaming = false;
        std::vector<int> showing;
        while (!pendingMarks.empty() && pendingMarks.front().second + 1 <= line) {
            showing.push_back(pendingMarks.front().first);
            pendingMarks.erase(pendingMarks.begin());
        }
        writer.beginRow(showing);
    }
    // A line's bytes wait for its end, to be written by its runs whole where
    // they are plain ASCII; a line too long to keep is laid out as it comes.
    void lineBytes(std::string_view piece) override {
        if (streaming) return (void)layout.feed(piece, *this);
        if (text.empty() && kept.empty()) {
            text = piece;
            return;
        }
        keep();
        kept.append(piece);
        text = kept;
        if (kept.size() > LongestKeptLine) {
            streaming = true;
            layout.feed(kept, *this);
        }
    }
    void lineGoesOn() override {
        if (!streaming) keep();
    }
    void lineEnds() override {
        if (!streaming && printablePrefix(text) == text.size()) {
            writeAsciiLine();
        } else {
            if (!streaming) layout.feed(text, *this);
            layout.finish(*this);
            passOn();
        }
        writer.endRow();
        if (out.size() >= OutputPiece) flush();
    }
    void mark(std::int64_t line) override {
        if (marks >= MarkCapacity) return;
        pendingMarks.emplace_back(++marks, line);
    }

    // Plain lines of a plain colour, with no mark before them, go out as
    // whole rows of one run; every other line goes the way of all lines.
    PlainRun takePlainLines(std::string_view bytes, std::int64_t first, LineStyle style) override {
        if (style > 15) return {};
        std::int64_t most = pendingMarks.empty() ? INT64_MAX : pendingMarks.front().second + 1 - first;
        if (most <= 0) return {};
        Cell look{U' ', static_cast<std::uint8_t>(style), 0, 0};
        ExportWriter::LinesWritten written = writer.asciiLines(bytes, lineBreak, look, most);
        if (out.size() >= OutputPiece) flush();
        return {written.bytes, written.rows};
    }

    /// The marks past the last line, and how many marks have links.
    std::vector<int> marksAfterTheEnd() const {
        std::vector<int> after;
        for (const auto& pending : pendingMarks) after.push_back(pending.first);
        return after;
    }
    int markCount() const { return marks; }

private:
    void character(std::int64_t, char32_t c, int, std::uint8_t colour, bool blink, std::uint64_t) override {
        passOn();
        waiting = Cell{c, colour, 0, static_cast<std::uint8_t>(blink ? Blink : 0)};
        characters.assign(1, c);
        cellWaits = true;
    }
    void mark(char32_t c) override { characters.push_back(c); }
    bool wants(std::int64_t) const override { return true; }

    void passOn() {
        if (cellWaits) writer.cell(waiting, characters);
        cellWaits = false;
    }

    // The bytes of the line given so far, kept where they are no longer read.
    void keep() {
        if (text.data() != kept.data()) kept.assign(text);
        text = kept;
    }

    // A line of printable ASCII: each character one column, so the style's
    // runs cut it by position.
    void writeAsciiLine() {
        std::int64_t split = 0;
        if (lineStyle == StyleOne)
            split = static_cast<std::int64_t>(std::min(text.find_first_of(".,"), text.size())) + 1;
        if (split > static_cast<std::int64_t>(text.size())) split = 0;
        StyleRuns runs = styleRuns(lineStyle, text.empty() ? U'\0' : static_cast<char32_t>(text.front()), split);
        std::size_t from = 0;
        for (int run = 0; run < runs.count && from < text.size(); ++run) {
            std::int64_t last = std::min<std::int64_t>(runs.runs[run].last, static_cast<std::int64_t>(text.size()));
            if (last <= static_cast<std::int64_t>(from)) continue;
            Cell look{U' ', static_cast<std::uint8_t>(runs.runs[run].colour & 15), 0,
                      static_cast<std::uint8_t>(lineStyle > StyleDis ? Blink : 0)};
            writer.asciiRun(text.substr(from, static_cast<std::size_t>(last) - from), look);
            from = static_cast<std::size_t>(last);
        }
    }

    ExportWriter& writer;
    bool utf8;
    char lineBreak;
    std::string& out;
    const std::function<void()>& flush;
    LineLayout layout{0, false, true};
    LineStyle lineStyle = 0;
    std::string_view text;
    std::string kept;
    bool streaming = false;
    Cell waiting;
    std::u32string characters;
    bool cellWaits = false;
    int marks = 0;
    std::vector<std::pair<int, std::int64_t>> pendingMarks;
};

}  // namespace

std::optional<FileFailure> exportNamedDocument(NamedDocument& document, ExportFormat format, std::string_view title,
                                               std::string& out, const std::function<void()>& flush) {
    std::unique_ptr<ExportWriter> writer = ExportWriter::create(format, out);
    writer->beginPage(title);
    NamedExport lines(*writer, document.reading(), out, flush);
    std::optional<FileFailure> failure = document.readFrontToBack(lines);
    writer->endPage(lines.marksAfterTheEnd(), lines.markCount());
    flush();
    return failure;
}
