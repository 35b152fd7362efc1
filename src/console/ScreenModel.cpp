#include "console/ScreenModel.hpp"

#include "codepage/Cp437.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// Made at the first use; a page of bytes looks it up once, not at each byte.
[[gnu::hot]] const std::array<char32_t, 256>& pcCharacters() {
    static const std::array<char32_t, 256> characters = [] {
        std::array<char32_t, 256> all{};
        for (int b = 1; b < 256; ++b) all[b] = cp437ToUnicode(static_cast<std::uint8_t>(b));
        all[0] = PcNul;
        return all;
    }();
    return characters;
}

}  // namespace

[[gnu::hot]] char32_t pcCharacter(std::uint8_t byte) { return pcCharacters()[byte]; }

ScreenModel::ScreenModel(int rows) : grid(rows, Columns) {}

ScreenModel ScreenModel::growing() {
    ScreenModel model(1);
    model.grows = true;
    return model;
}

ScreenModel ScreenModel::resized(int rows) const {
    ScreenModel model(rows);
    model.foreground = foreground;
    model.background = background;
    model.attributes = attributes;
    model.grid.bells = grid.bells;
    model.clearAll();
    return model;
}

[[gnu::hot]] void ScreenModel::setForeground(int n) {
    foreground = static_cast<std::uint8_t>(n & 15);
    attributes = n >= 16 ? Blink : 0;
}

[[gnu::hot]] void ScreenModel::setBackground(int n) { background = static_cast<std::uint8_t>(n & 7); }

[[gnu::hot]] void ScreenModel::moveTo(int newColumn, int newRow) {
    if (newColumn < 1 || newColumn > Columns || newRow < 1 || newRow > grid.rows()) return;
    grid.cursorColumn = newColumn;
    grid.cursorRow = newRow;
}

void ScreenModel::clearAll() {
    grid.fill(blank());
    grid.cursorColumn = 1;
    grid.cursorRow = 1;
}

[[gnu::hot]] void ScreenModel::clearRestOfRow() {
    Cell* row = grid.row(grid.cursorRow);
    fillCells(row + grid.cursorColumn - 1, row + Columns, blank());
}

[[gnu::hot]] void ScreenModel::putByte(std::uint8_t byte) {
    int& column = grid.cursorColumn;
    switch (byte) {
    case Bell: ++grid.bells; return;                           // BEL: an event for the terminal; takes no column.
    case Backspace: column = std::max(1, column - 1); return;  // BS: never past column 1; erases nothing.
    case CarriageReturn: column = 1; return;
    case LineFeed: lineFeed(); return;  // LF: same column, one row down.
    default: break;
    }
    Cell written = blank();
    written.character = pcCharacter(byte);
    grid.at(column, grid.cursorRow) = written;
    // Unlike a VT100, which waits for the next character, the PC wraps at once.
    if (++column > Columns) {
        column = 1;
        lineFeed();
    }
}

// As putByte for each byte; the plain characters that fit in the row before
// its last column go straight into the cells.
[[gnu::hot]] void ScreenModel::putBytes(std::string_view bytes) {
    const std::array<char32_t, 256>& characters = pcCharacters();
    const auto* next = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* end = next + bytes.size();
    while (next != end) {
        std::uint64_t look = lookWord(Cell{0, foreground, background, attributes});
        Cell* cell = &grid.at(grid.cursorColumn, grid.cursorRow);
        const auto* rowEnd = next + std::min<std::ptrdiff_t>(end - next, Columns - grid.cursorColumn);
        const auto* start = next;
        for (; next != rowEnd && !actsOnCursor(*next); ++next, ++cell) {
            putWord(cell, withCharacter(look, characters[*next]));
        }
        grid.cursorColumn += static_cast<int>(next - start);
        if (next != end) putByte(*next++);
    }
}

[[gnu::hot]] void ScreenModel::lineFeed() {
    if (grid.cursorRow < grid.rows()) {
        ++grid.cursorRow;
    } else if (grows) {
        grid.addRow(blank());
        ++grid.cursorRow;
    } else {
        grid.scrollUp(1, grid.rows(), blank());
    }
}
