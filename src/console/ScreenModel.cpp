#include "console/ScreenModel.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {
constexpr std::uint8_t Bell = 7;
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t LineFeed = 10;
constexpr std::uint8_t CarriageReturn = 13;
}  // namespace

void ScreenModel::setForeground(int n) {
    foreground = static_cast<std::uint8_t>(n & 15);
    blink = n >= 16;
}

void ScreenModel::setBackground(int n) { background = static_cast<std::uint8_t>(n & 7); }

void ScreenModel::moveTo(int newColumn, int newRow) {
    if (newColumn < 1 || newColumn > Columns || newRow < 1 || newRow > Rows) return;
    column = newColumn;
    row = newRow;
}

void ScreenModel::clearAll() {
    cells.fill(blank());
    column = 1;
    row = 1;
}

void ScreenModel::clearRestOfRow() {
    std::fill(cells.begin() + index(column, row), cells.begin() + index(Columns, row) + 1, blank());
}

void ScreenModel::putByte(std::uint8_t byte) {
    switch (byte) {
    case Bell: ++bells; return;                                // BEL: an event for the terminal; takes no column.
    case Backspace: column = std::max(1, column - 1); return;  // BS: never past column 1; erases nothing.
    case CarriageReturn: column = 1; return;
    case LineFeed: lineFeed(); return;  // LF: same column, one row down.
    default: break;
    }
    cells[index(column, row)] = Cell{byte, foreground, background, blink};
    // Unlike a VT100, which waits for the next character, the PC wraps at once.
    if (++column > Columns) {
        column = 1;
        lineFeed();
    }
}

// As putByte for each byte; the plain characters that fit in the row before
// its last column go straight into the cells.
void ScreenModel::putBytes(std::string_view bytes) {
    static constexpr auto actsOnCursor = [] {
        std::array<bool, 256> acts{};
        for (std::uint8_t byte : {Bell, Backspace, LineFeed, CarriageReturn}) acts[byte] = true;
        return acts;
    }();
    const auto* next = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* end = next + bytes.size();
    while (next != end) {
        Cell written = blank();
        Cell* cell = &cells[index(column, row)];
        const auto* rowEnd = next + std::min<std::ptrdiff_t>(end - next, Columns - column);
        const auto* start = next;
        for (; next != rowEnd && !actsOnCursor[*next]; ++next, ++cell) {
            written.byte = *next;
            *cell = written;
        }
        column += static_cast<int>(next - start);
        if (next != end) putByte(*next++);
    }
}

void ScreenModel::lineFeed() {
    if (row < Rows) {
        ++row;
    } else {
        scrollUp();
    }
}

void ScreenModel::scrollUp() {
    std::copy(cells.begin() + Columns, cells.end(), cells.begin());
    std::fill(cells.end() - Columns, cells.end(), blank());
}
