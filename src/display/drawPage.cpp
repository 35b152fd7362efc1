#include "display/drawPage.hpp"

#include "console/Colours.hpp"

namespace {

constexpr int Rest = LineText::Capacity;  // A run that reaches to the end of the line.

// Writes the run of `count` characters from 1-based `first`, in `colour`. The
// colour is set even for an empty run, so that it is in force for what follows.
void writeRun(LineWriter& writer, std::string_view text, int first, int count, int colour) {
    writer.setForeground(colour);
    auto from = static_cast<std::size_t>(first - 1);
    if (from < text.size()) writer.write(text.substr(from, static_cast<std::size_t>(count)));
}

// A chart line that starts with "^" or "_" is a heading: one magenta run.
// Every other chart line, the empty one included, is cut into five columns.
void drawChartLine(LineWriter& writer, std::string_view text) {
    if (!text.empty() && (text[0] == '^' || text[0] == '_')) return writeRun(writer, text, 1, Rest, Magenta);
    writeRun(writer, text, 1, 34, Red);
    writeRun(writer, text, 35, 13, Blue);
    writeRun(writer, text, 48, 5, Yellow);
    writeRun(writer, text, 53, 13, Green);
    writeRun(writer, text, 66, Rest, Blue);
}

}  // namespace

void drawLine(LineWriter& writer, std::string_view text, LineStyle style) {
    switch (style) {
    case StyleChart: return drawChartLine(writer, text);
    case StyleDes: writeRun(writer, text, 1, 15, Red); return writeRun(writer, text, 16, Rest, LightBlue);
    case StyleOne: {
        int split = splitPosition(text);
        writeRun(writer, text, 1, split, White);
        return writeRun(writer, text, split + 1, Rest, DarkGrey);
    }
    case StyleDis: writeRun(writer, text, 1, 44, Green); return writeRun(writer, text, 45, Rest, Red);
    default:
        // A plain colour; the code goes to the console as it is.
        return writeRun(writer, text, 1, Rest, style);
    }
}

int splitPosition(std::string_view text) {
    std::size_t separator = text.find_first_of(".,");
    return separator == std::string_view::npos ? 0 : static_cast<int>(separator) + 1;
}

void drawPage(Console& console, const Document& document, Document::Index topIndex) {
    int statusRow = console.screen().rows();
    console.moveTo(1, 1);
    for (int row = 1; row < statusRow; ++row) {
        // A mark near the end can put rows past the last slot: they show as
        // blank, as the empty slots after the document do.
        int slot = topIndex + row;
        bool inDocument = slot <= Document::SlotCount;
        drawLine(console, inDocument ? document.lines[slot].view() : std::string_view{},
                 inDocument ? document.styles[slot] : LineStyle{0});
        console.clearRestOfRow();
        console.newLine();
    }
    drawStatusLine(console, statusRow);
}

void drawStatusLine(Console& console, int row) {
    console.setBackground(Blue);
    console.setForeground(LightGrey);
    console.moveTo(1, row);
    console.write(statusText);
    console.setBackground(Black);
}
