#pragma once

// The PC text screen Velor draws on: 80 columns by 25 rows of cells.
//
// Columns and rows count from 1, with column 1, row 1 at the top left. A cell
// holds one byte of code page 437 and the colours it was written in; a blank
// cell holds a space. The cursor is always on the screen: output that runs past
// column 80 goes on at column 1 of the next row, and below row 25 the whole
// screen scrolls up one row, the new bottom row blank in the current colours.

#include <array>
#include <cstdint>
#include <string_view>

struct Cell {
    std::uint8_t byte = ' ';
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool blink = false;

    bool operator==(const Cell&) const = default;
};

class ScreenModel {
public:
    static constexpr int Columns = 80;
    static constexpr int Rows = 25;

    /// n 0..15: that foreground, blink off; n of 16 or more: n AND 15, blink on.
    void setForeground(int n);
    /// Background n AND 7.
    void setBackground(int n);
    /// Moves the cursor; a position off the screen is ignored.
    void moveTo(int column, int row);
    /// Blanks every cell in the current colours; cursor to 1,1.
    void clearAll();
    /// Blanks from the cursor to column 80 in the current colours; the cursor stays.
    void clearRestOfRow();
    /// Outputs one byte by the console's rules: BEL, BS, LF and CR act, all others show.
    void putByte(std::uint8_t byte);
    void putBytes(std::string_view bytes);

    const Cell& cell(int column, int row) const { return cells[index(column, row)]; }
    int cursorColumn() const { return column; }
    int cursorRow() const { return row; }
    /// The cell that output goes out in: the current colours on a blank.
    Cell blank() const { return Cell{' ', foreground, background, blink}; }
    /// Bells sounded so far; the terminal rings for new ones.
    unsigned bellCount() const { return bells; }

private:
    static int index(int column, int row) { return (row - 1) * Columns + (column - 1); }
    void lineFeed();
    void scrollUp();

    std::array<Cell, Columns * Rows> cells{};
    int column = 1;
    int row = 1;
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool blink = false;
    unsigned bells = 0;
};
