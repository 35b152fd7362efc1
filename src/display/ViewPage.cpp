#include "display/ViewPage.hpp"

#include "console/Colours.hpp"

#include <algorithm>

namespace {

// The bytes a row's line is read for: enough for the columns up to the right
// edge at four bytes each, and some marks.
std::size_t bytesFor(std::int64_t columns) { return static_cast<std::size_t>(columns) * 4 + 64; }

// Too many clusters kept: the page is drawn afresh and they start again.
constexpr std::size_t ClusterLimit = 4096;

// A row of the screen as a place for a line's characters.
class RowSink final : public LineSink {
public:
    RowSink(CellGrid& grid, int row, std::int64_t left, const std::vector<ByteRange>& matched)
        : grid(grid), cells(grid.row(row)), width(grid.columns()), left(left), matched(matched) {
        fillCells(cells, cells + width, Cell{U' ', LightGrey, Black, 0});
    }

    [[gnu::hot]] void character(std::int64_t column, char32_t character, int columns, std::uint8_t colour, bool blink,
                                std::uint64_t byte) override {
        std::int64_t first = column - left;  // in the row, from 1
        std::int64_t last = first + columns - 1;
        lastCell = 0;
        if (first > width) {
            more = true;
            return;
        }
        Cell cell{character, colour, 0, static_cast<std::uint8_t>(blink ? Blink : 0)};
        if (isMatched(byte)) cell.attributes |= Reverse;
        if (first < 1 || last > width) {
            // Cut by an edge: the part on the row shows as blanks.
            cell.character = U' ';
            for (std::int64_t x = std::max<std::int64_t>(first, 1); x <= std::min<std::int64_t>(last, width); ++x) {
                cells[x - 1] = cell;
            }
            more = more || last > width;
            return;
        }
        if (columns == 2) {
            cells[first - 1] = cell;
            cells[first - 1].attributes |= WideStart;
            cells[first] = cell;
            cells[first].attributes |= WideEnd;
        } else {
            cells[first - 1] = cell;
        }
        lastCell = static_cast<int>(first);
    }

    // Most of most lines: the cells of one colour written straight in.
    [[gnu::hot]] std::size_t plainRun(std::int64_t column, std::string_view text, std::uint8_t colour, bool blink,
                                      std::uint64_t byte) override {
        std::uint64_t look = lookWord(Cell{0, colour, 0, static_cast<std::uint8_t>(blink ? Blink : 0)});
        std::int64_t first = column - left;  // the row's column of text[0], from 1
        // The part of the run on the row, from text[skip] to text[end - 1];
        // a character past the right edge takes the run's end.
        std::size_t skip = first < 1 ? static_cast<std::size_t>(std::min<std::int64_t>(1 - first, text.size())) : 0;
        std::size_t end = text.size();
        bool cut = first + static_cast<std::int64_t>(text.size()) - 1 > width;
        if (cut) end = static_cast<std::size_t>(std::max<std::int64_t>(width - first + 1, 0));
        for (std::size_t i = skip; i < end; ++i) {
            Cell* at = &cells[first + static_cast<std::int64_t>(i) - 1];
            putWord(at, withCharacter(look, static_cast<char32_t>(text[i])));
        }
        for (std::size_t i = skip; !matched.empty() && i < end; ++i) {
            if (isMatched(byte + i)) cells[first + static_cast<std::int64_t>(i) - 1].attributes |= Reverse;
        }
        if (cut) {
            more = true;
            lastCell = 0;
            return end + 1;
        }
        std::int64_t last = first + static_cast<std::int64_t>(text.size()) - 1;
        lastCell = last >= 1 ? static_cast<int>(last) : 0;
        return text.size();
    }

    void mark(char32_t character) override {
        if (lastCell == 0) return;
        Cell& cell = cells[lastCell - 1];
        std::u32string characters;
        if (cell.attributes & Cluster) {
            characters = grid.cluster(cell.character);
        } else {
            characters.push_back(cell.character);
        }
        characters.push_back(character);
        cell.character = grid.addCluster(std::move(characters));
        cell.attributes |= Cluster;
        if (cell.attributes & WideStart) {
            cells[lastCell] = cell;
            cells[lastCell].attributes ^= WideStart | WideEnd;
        }
    }

    [[gnu::hot]] bool wants(std::int64_t) const override { return !more; }

    // Where the line goes on past the edge, the last column says so.
    void finish() {
        if (!more) return;
        if (cells[width - 1].attributes & WideEnd) cells[width - 2] = Cell{U' ', LightGrey, 0, 0};
        cells[width - 1] = cutMark();
    }

private:
    bool isMatched(std::uint64_t byte) const {
        for (const ByteRange& range : matched) {
            if (byte >= range.first && byte < range.end) return true;
        }
        return false;
    }

    CellGrid& grid;
    Cell* cells;
    int width;
    std::int64_t left;
    const std::vector<ByteRange>& matched;
    int lastCell = 0;  // the row's column of the character given last, 0 where it shows none
    bool more = false;
};

}  // namespace

Cell cutMark() { return Cell{U'>', Black, CutMarkBackground, 0}; }

[[gnu::hot]] std::int64_t drawRow(CellGrid& grid, int row, const RowLine& line, std::int64_t left, bool utf8,
                                  bool unicode, const std::vector<ByteRange>& matched) {
    RowSink sink(grid, row, left, matched);
    if (!line.exists) return 0;
    LineLayout layout(line.style, utf8, unicode);
    layout.feed(line.bytes, sink);
    if (sink.wants(0)) layout.finish(sink);
    sink.finish();
    return layout.width();
}

// A line whose bytes read did not reach the right edge (marks take bytes
// and no column) is read again for more.
[[gnu::hot]] void ViewPage::drawLineRow(CellGrid& grid, int row, NamedDocument& document, std::int64_t lineNumber,
                                        std::int64_t left, bool unicode, const Highlighter* highlighter) {
    std::int64_t edge = left + grid.columns() + 1;
    for (std::size_t limit = bytesFor(edge);; limit *= 4) {
        line.exists = document.lineBytes(lineNumber, limit, line.bytes, line.style);
        matched.clear();
        if (line.exists && highlighter) highlighter->matches(line.bytes, matched);
        std::int64_t width = drawRow(grid, row, line, left, document.reading().utf8, unicode, matched);
        if (line.bytes.size() < limit || width >= edge) return;
    }
}

// A page moved by fewer lines than it has, at the same place across, keeps
// the rows that only moved: they scroll, and the rows that come in are new;
// a page that did not move keeps every row. Rows drawn blank past the lines
// then known are kept only while no more lines are known.
[[gnu::hot]] bool ViewPage::scrollDrawn(CellGrid& grid, const PageView& view, std::int64_t knownLines, int rows,
                                        int& firstNew, int& lastNew) {
    bool same = drawnTop >= 0 && drawnLeft == view.left && drawnRows == rows && drawnColumns == grid.columns();
    bool grownUnder = knownLines != drawnKnownLines && drawnTop + rows > drawnKnownLines;
    std::int64_t shift = view.top - drawnTop;
    if (!same || grownUnder || shift >= rows || -shift >= rows) return false;
    if (shift == 0) {
        firstNew = 1;
        lastNew = 0;
        return true;
    }
    grid.moveRows(1, rows, static_cast<int>(shift));
    if (shift > 0) {
        firstNew = rows - static_cast<int>(shift) + 1;
        lastNew = rows;
    } else {
        firstNew = 1;
        lastNew = static_cast<int>(-shift);
    }
    return true;
}

[[gnu::hot]] void ViewPage::draw(CellGrid& grid, NamedDocument& document, const PageView& view, bool unicode,
                                 const Highlighter* highlighter) {
    int rows = grid.rows() - 1;
    int firstNew = 1;
    int lastNew = rows;
    // Rows drawn afresh start the clusters afresh; rows kept keep theirs.
    std::int64_t knownLines = document.lines().knownLines();
    bool kept = grid.clusterCount() < ClusterLimit && scrollDrawn(grid, view, knownLines, rows, firstNew, lastNew);
    if (!kept) grid.forgetClusters();
    for (int row = firstNew; row <= lastNew; ++row) {
        drawLineRow(grid, row, document, view.top + row, view.left, unicode, highlighter);
    }
    drawnTop = view.top;
    drawnKnownLines = knownLines;
    drawnLeft = view.left;
    drawnRows = rows;
    drawnColumns = grid.columns();
}

std::int64_t ViewPage::widestLine(NamedDocument& document, const PageView& view, int rows, std::int64_t limit,
                                  bool unicode) {
    std::int64_t widest = 0;
    CellGrid scratch(1, 1);
    for (int row = 1; row <= rows; ++row) {
        RowLine measured;
        measured.exists = document.lineBytes(view.top + row, bytesFor(limit), measured.bytes, measured.style);
        if (!measured.exists) continue;
        widest = std::max(widest, drawRow(scratch, 1, measured, limit, document.reading().utf8, unicode, {}));
    }
    return widest;
}
