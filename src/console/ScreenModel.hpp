#pragma once

// The PC text screen Velor draws on: 80 columns by 25 rows of cells, or fewer
// rows where the window has fewer.
//
// Bytes of code page 437 go in and cells come out, each holding the byte's
// character. The cursor is always on the screen: output that runs past column
// 80 goes on at column 1 of the next row, and below the last row the whole
// screen scrolls up one row, the new bottom row blank in the current colours.
// A growing model, for the exports, adds a row instead of scrolling.

#include "console/CellGrid.hpp"
#include "console/LineWriter.hpp"

#include <cstdint>
#include <string_view>

class ScreenModel final : public LineWriter {
public:
    static constexpr int Columns = 80;
    /// The rows of the PC's screen: 24 of the document and the key help.
    static constexpr int FullRows = 25;

    explicit ScreenModel(int rows = FullRows);
    /// A model of one row that grows a row where the screen would scroll.
    static ScreenModel growing();
    /// A screen of `rows` rows, blank in this one's colours, which go on in
    /// force, as does its count of bells.
    ScreenModel resized(int rows) const;

    int rows() const { return grid.rows(); }

    void setForeground(int n) override;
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
    void write(std::string_view bytes) override { putBytes(bytes); }

    const Cell& cell(int column, int row) const { return grid.at(column, row); }
    int cursorColumn() const { return grid.cursorColumn; }
    int cursorRow() const { return grid.cursorRow; }
    /// The cell that output goes out in: the current colours on a blank.
    Cell blank() const { return Cell{U' ', foreground, background, attributes}; }
    /// Bells sounded so far; the terminal rings for new ones.
    unsigned bellCount() const { return grid.bells; }
    /// The cells, for the terminal to show.
    const CellGrid& cells() const { return grid; }

private:
    void lineFeed();

    CellGrid grid;
    bool grows = false;
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    std::uint8_t attributes = 0;
};

/// The character the PC screen shows for `byte` of code page 437.
char32_t pcCharacter(std::uint8_t byte);
