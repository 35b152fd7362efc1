#pragma once

// The cells a screen shows, rows by columns, and its cursor: what the
// terminal is brought up to date with.
//
// Columns and rows count from 1, with column 1, row 1 at the top left. A cell
// holds a Unicode character and the colours it was written in; a blank cell
// holds a space. A character two columns wide fills two cells: the first
// holds it, marked WideStart, the second is marked WideEnd. A character with
// combining marks after it (é as e and an accent) is a cluster: the cell
// holds the cluster's number in the grid's list of clusters.

#include <cstdint>
#include <string>
#include <vector>

/// Cell attributes.
inline constexpr std::uint8_t Blink = 1;
inline constexpr std::uint8_t Reverse = 2;    // foreground and background swapped
inline constexpr std::uint8_t WideStart = 4;  // the first of a wide character's two cells
inline constexpr std::uint8_t WideEnd = 8;    // the second: shows nothing of its own
inline constexpr std::uint8_t Cluster = 16;   // `character` numbers a cluster of the grid

/// The character of a cell written with the PC's byte 0: a blank where the
/// terminal shows Unicode, a "?" elsewhere, as every other byte it cannot show.
inline constexpr char32_t PcNul = 0;

struct Cell {
    char32_t character = U' ';
    std::uint8_t foreground = 7;  // PC colour 0..15
    std::uint8_t background = 0;  // PC colour 0..7
    std::uint8_t attributes = 0;
    std::uint8_t unused = 0;  // so that a cell is 8 bytes with no padding to compare

    bool blink() const { return (attributes & Blink) != 0; }
    bool operator==(const Cell&) const = default;
};

class CellGrid {
public:
    CellGrid(int rows, int columns);

    int rows() const { return rowCount; }
    int columns() const { return columnCount; }

    Cell& at(int column, int row) { return content[index(column, row)]; }
    const Cell& at(int column, int row) const { return content[index(column, row)]; }
    /// Row `row`'s cells, from column 1.
    const Cell* row(int row) const { return &content[index(1, row)]; }
    Cell* row(int row) { return &content[index(1, row)]; }

    /// Adds a row at the bottom, of `filler` cells.
    void addRow(const Cell& filler);
    /// Every cell `filler`.
    void fill(const Cell& filler);
    /// Rows `top` to `bottom` move up one row; `bottom` becomes `filler`.
    void scrollUp(int top, int bottom, const Cell& filler);

    /// A cluster's characters, by the number its cell holds.
    const std::u32string& cluster(char32_t number) const { return clusters[number]; }
    /// Keeps `characters`, returning the number a cell is to hold.
    char32_t addCluster(std::u32string characters);
    void forgetClusters() { clusters.clear(); }
    std::size_t clusterCount() const { return clusters.size(); }

    int cursorColumn = 1;
    int cursorRow = 1;
    /// Bells sounded so far; the terminal rings once for any new ones.
    unsigned bells = 0;

private:
    int index(int column, int row) const { return (row - 1) * columnCount + (column - 1); }

    int rowCount;
    int columnCount;
    std::vector<Cell> content;
    std::vector<std::u32string> clusters;
};
