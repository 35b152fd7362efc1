#include "console/CellGrid.hpp"

#include "codepage/Hash.hpp"

#include <algorithm>

CellGrid::CellGrid(int rows, int columns)
    : rowCount(rows),
      columnCount(columns),
      content(static_cast<std::size_t>(rows) * columns),
      rowStarts(static_cast<std::size_t>(rows)),
      states(static_cast<std::size_t>(rows)) {
    for (int row = 0; row < rows; ++row) rowStarts[row] = static_cast<std::size_t>(row) * columns;
}

// A hash of the row's cells as they are, and of the clusters they name. Four
// hashes take every fourth cell each, so that their multiplications overlap
// instead of waiting one for another.
[[gnu::hot]] std::uint64_t CellGrid::hashRow(int row) const {
    const Cell* cells = this->row(row);
    std::uint64_t a = HashStart, b = HashStart + 1, c = HashStart + 2, d = HashStart + 3;
    std::uint8_t attributes = 0;
    int column = 0;
    for (; column + 4 <= columnCount; column += 4) {
        a = hashMix(a, wordOf(cells[column]));
        b = hashMix(b, wordOf(cells[column + 1]));
        c = hashMix(c, wordOf(cells[column + 2]));
        d = hashMix(d, wordOf(cells[column + 3]));
        attributes |= cells[column].attributes | cells[column + 1].attributes | cells[column + 2].attributes |
                      cells[column + 3].attributes;
    }
    for (; column < columnCount; ++column) {
        a = hashMix(a, wordOf(cells[column]));
        attributes |= cells[column].attributes;
    }
    std::uint64_t hash = hashMix(hashMix(hashMix(hashMix(HashStart, a), b), c), d);
    if (attributes & Cluster) {
        for (column = 0; column < columnCount; ++column) {
            if (cells[column].attributes & Cluster) hash = hashMix(hash, clusterHash(cells[column]));
        }
    }
    return hash == 0 ? 1 : hash;
}

// The last key and the changed columns as they are now: a row changed in a
// few columns is keyed without reading the rest.
[[gnu::hot]] std::uint64_t CellGrid::keyAfterChanges(int row) const {
    const RowState& state = states[row - 1];
    const Cell* cells = this->row(row);
    std::uint64_t hash = hashMix(hashMix(hashMix(state.key, static_cast<std::uint64_t>(state.firstChanged)),
                                         static_cast<std::uint64_t>(state.lastChanged)),
                                 HashStart);
    for (int column = state.firstChanged; column <= state.lastChanged; ++column) {
        hash = hashMix(hash, wordOf(cells[column - 1]));
        hash = hashMix(hash, clusterHash(cells[column - 1]));
    }
    return hash == 0 ? 1 : hash;
}

std::uint64_t CellGrid::clusterHash(const Cell& cell) const {
    return cell.attributes & Cluster ? hashOfText(cluster(cell.character)) : 0;
}

void CellGrid::addRow(const Cell& filler) {
    rowStarts.push_back(content.size());
    content.resize(content.size() + columnCount, filler);
    states.emplace_back();
    ++rowCount;
}

void CellGrid::fill(const Cell& filler) {
    fillCells(content.data(), content.data() + content.size(), filler);
    std::fill(states.begin(), states.end(), RowState{});
}

[[gnu::hot]] void CellGrid::moveRows(int top, int bottom, int shift) {
    rotateRows(rowStarts.data() + (top - 1), rowStarts.data() + bottom, shift);
    // A row's key goes with it.
    rotateRows(states.data() + (top - 1), states.data() + bottom, shift);
}

void CellGrid::scrollUp(int top, int bottom, const Cell& filler) {
    moveRows(top, bottom, 1);
    fillCells(row(bottom), row(bottom) + columnCount, filler);
}

char32_t CellGrid::addCluster(std::u32string characters) {
    clusters.push_back(std::move(characters));
    return static_cast<char32_t>(clusters.size() - 1);
}

// A cluster's number may now name other characters: no key stands.
void CellGrid::forgetClusters() {
    clusters.clear();
    std::fill(states.begin(), states.end(), RowState{});
}
