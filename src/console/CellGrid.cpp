#include "console/CellGrid.hpp"

#include <algorithm>

CellGrid::CellGrid(int rows, int columns)
    : rowCount(rows), columnCount(columns), cells(static_cast<std::size_t>(rows) * columns) {}

void CellGrid::addRow(const Cell& blank) {
    cells.resize(cells.size() + columnCount, blank);
    ++rowCount;
}

void CellGrid::fill(const Cell& blank) { std::fill(cells.begin(), cells.end(), blank); }

void CellGrid::scrollUp(int top, int bottom, const Cell& blank) {
    std::copy(cells.begin() + index(1, top + 1), cells.begin() + index(1, bottom + 1), cells.begin() + index(1, top));
    std::fill(cells.begin() + index(1, bottom), cells.begin() + index(1, bottom + 1), blank);
}

char32_t CellGrid::addCluster(std::u32string characters) {
    clusters.push_back(std::move(characters));
    return static_cast<char32_t>(clusters.size() - 1);
}
