#include "author/renderLine.hpp"

#include "console/Console.hpp"
#include "display/drawPage.hpp"

#include <cstdlib>

namespace {

// A terminal that shows nothing and types nothing: lines are drawn only to
// read the screen model back.
class NoTerminal final : public Terminal {
public:
    void show(const ScreenModel&) override {}
    std::optional<ConsoleKey> keyWaiting() override { return std::nullopt; }
    std::optional<ConsoleKey> waitForKey() override { return std::nullopt; }
    void discardKeys() override {}
    void handBack() override {}
    [[noreturn]] void exitProcess(int status) override { std::exit(status); }
};

ExportedRow rowOf(const ScreenModel& screen, int row) {
    ExportedRow cells;
    for (int column = 1; column <= ScreenModel::Columns; ++column) cells.push_back(screen.cell(column, row));
    while (!cells.empty() && (cells.back().byte == ' ' || cells.back().byte == 0)) cells.pop_back();
    return cells;
}

}  // namespace

std::vector<ExportedRow> renderLine(const LineText& line, LineStyle style) {
    NoTerminal terminal;
    Console console(terminal);
    console.clearAll();
    drawLine(console, line.view(), style);
    const ScreenModel& screen = console.screen();
    int rows = screen.cursorRow();
    // A line that filled its last row sent the cursor to the next one: that
    // row is the screen's, not the line's.
    bool endsWithLineFeed = line.length > 0 && line.bytes[line.length - 1] == '\n';
    if (rows > 1 && screen.cursorColumn() == 1 && !endsWithLineFeed) --rows;
    std::vector<ExportedRow> exported;
    for (int row = 1; row <= rows; ++row) exported.push_back(rowOf(screen, row));
    return exported;
}
