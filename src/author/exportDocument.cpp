#include "author/exportDocument.hpp"

#include "author/ExportWriter.hpp"
#include "author/renderLine.hpp"
#include "display/LineLayout.hpp"
#include "document/NamedDocument.hpp"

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

// Each stored line laid out as the view lays it out, its cells handed to the
// writer as they come. A cell waits for the combining marks that may follow it.
class NamedExport final : public StoredLineReceiver, private LineSink {
public:
    NamedExport(ExportWriter& writer, bool utf8, std::string& out, const std::function<void()>& flush)
        : writer(writer), utf8(utf8), out(out), flush(flush) {}

    void lineBegins(std::int64_t line, LineStyle style) override {
        layout = LineLayout(style, utf8, true);
        std::vector<int> showing;
        while (!pendingMarks.empty() && pendingMarks.front().second + 1 <= line) {
            showing.push_back(pendingMarks.front().first);
            pendingMarks.erase(pendingMarks.begin());
        }
        writer.beginRow(showing);
    }
    void lineBytes(std::string_view piece) override { layout.feed(piece, *this); }
    void lineEnds() override {
        layout.finish(*this);
        passOn();
        writer.endRow();
        if (out.size() >= OutputPiece) flush();
    }
    void mark(std::int64_t line) override {
        if (marks >= MarkCapacity) return;
        pendingMarks.emplace_back(++marks, line);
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

    ExportWriter& writer;
    bool utf8;
    std::string& out;
    const std::function<void()>& flush;
    LineLayout layout{0, false, true};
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
    NamedExport lines(*writer, document.reading().utf8, out, flush);
    std::optional<FileFailure> failure = document.readFrontToBack(lines);
    writer->endPage(lines.marksAfterTheEnd(), lines.markCount());
    flush();
    return failure;
}
