#include "display/drawPage.hpp"

#include "console/Colours.hpp"
#include "display/StyleRuns.hpp"

#include <algorithm>

namespace {

// Writes positions `first` to `last` (from 1) of `text`, in `colour`. The
// colour is set even for an empty run, so that it is in force for what follows.
[[gnu::hot]] void writeRun(LineWriter& writer, std::string_view text, std::int64_t first, std::int64_t last,
                           int colour) {
    writer.setForeground(colour);
    auto from = static_cast<std::size_t>(first - 1);
    std::int64_t count = std::clamp<std::int64_t>(last - first + 1, 0, LineText::Capacity);
    if (from < text.size()) writer.write(text.substr(from, static_cast<std::size_t>(count)));
}

}  // namespace

// Every run in turn, each in its colour; a plain colour's code goes to the
// console as it is.
[[gnu::hot]] void drawLine(LineWriter& writer, std::string_view text, LineStyle style) {
    char32_t first = text.empty() ? U'\0' : static_cast<unsigned char>(text.front());
    StyleRuns runs = styleRuns(style, first, style == StyleOne ? splitPosition(text) : 0);
    std::int64_t from = 1;
    for (int run = 0; run < runs.count; ++run) {
        writeRun(writer, text, from, runs.runs[run].last, runs.runs[run].colour);
        from = runs.runs[run].last == ToTheEnd ? ToTheEnd : runs.runs[run].last + 1;
    }
}

[[gnu::hot]] int splitPosition(std::string_view text) {
    std::size_t separator = text.find_first_of(".,");
    return separator == std::string_view::npos ? 0 : static_cast<int>(separator) + 1;
}

[[gnu::hot]] void drawPage(Console& console, const Document& document, Document::Index topIndex) {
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

[[gnu::hot]] void drawStatusLine(Console& console, int row) {
    console.setBackground(Blue);
    console.setForeground(LightGrey);
    console.moveTo(1, row);
    console.write(statusText);
    console.setBackground(Black);
}
