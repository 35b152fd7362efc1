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

std::vector<ExportedRow> renderLine(const LineText& line, LineStyle style) {
    ScreenModel screen = ScreenModel::growing();
    drawLine(screen, line.view(), style);
    // As on the page: the rest of the row the line ends on is cleared from
    // the cursor, which a backspace at the end has stepped back onto.
    screen.clearRestOfRow();
    int rows = screen.cursorRow();
    // A line that filled its last row sent the cursor to the next one: that
    // row is the screen's, not the line's.
    bool endsWithLineFeed = line.length > 0 && line.bytes[line.length - 1] == '\n';
    if (rows > 1 && screen.cursorColumn() == 1 && !endsWithLineFeed) --rows;
    std::vector<ExportedRow> exported;
    for (int row = 1; row <= rows; ++row) exported.push_back(rowOf(screen, row));
    return exported;
}
