#include "author/renderLine.hpp"

#include "display/drawPage.hpp"

namespace {

ExportedRow rowOf(const ScreenModel& screen, int row) {
    ExportedRow cells;
    for (int column = 1; column <= ScreenModel::Columns; ++column) cells.push_back(screen.cell(column, row));
    while (!cells.empty() && (cells.back().character == U' ' || cells.back().character == PcNul)) cells.pop_back();
    return cells;
}

}  // namespace

namespace {

// The line drawn as the page draws it: its runs, then the rest of the row
// it ends on cleared from the cursor, which a backspace at the end has
// stepped back onto.
ScreenModel drawn(const LineText& line, LineStyle style) {
    ScreenModel screen = ScreenModel::growing();
    drawLine(screen, line.view(), style);
    screen.clearRestOfRow();
    return screen;
}

// A line that filled its last row sent the cursor on to column 1 of the next.
bool wrappedAtTheEnd(const ScreenModel& screen, const LineText& line) {
    bool endsWithLineFeed = line.length > 0 && line.bytes[line.length - 1] == '\n';
    return screen.cursorRow() > 1 && screen.cursorColumn() == 1 && !endsWithLineFeed;
}

}  // namespace

bool fillsItsLastRow(const LineText& line) { return wrappedAtTheEnd(drawn(line, 7), line); }

std::vector<ExportedRow> renderLine(const LineText& line, LineStyle style) {
    ScreenModel screen = drawn(line, style);
    int rows = screen.cursorRow();
    // That next row is the screen's, not the line's.
    if (wrappedAtTheEnd(screen, line)) --rows;
    std::vector<ExportedRow> exported;
    for (int row = 1; row <= rows; ++row) exported.push_back(rowOf(screen, row));
    return exported;
}
