#include "console/CellGrid.hpp"

#include <algorithm>

CellGrid::CellGrid(int rows, int columns)
    : rowCount(rows), columnCount(columns), content(static_cast<std::size_t>(rows) * columns) {}

void CellGrid::addRow(const Cell& filler) {
    content.resize(content.size() + columnCount, filler);
    ++rowCount;
}

void CellGrid::fill(const Cell& filler) { std::fill(content.begin(), content.end(), filler); }

void CellGrid::scrollUp(int top, int bottom, const Cell& filler) {
    std::copy(content.begin() + index(1, top + 1), content.begin() + index(1, bottom + 1),
              content.begin() + index(1, top));
    std::fill(content.begin() + index(1, bottom), content.begin() + index(1, bottom + 1), filler);
}

char32_t CellGrid::addCluster(std::u32string characters) {
    clusters.push_back(std::move(characters));
    return static_cast<char32_t>(clusters.size() - 1);
}
