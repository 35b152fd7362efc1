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

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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
    // As one word: screens compare their cells by the thousand at every key.
    bool operator==(const Cell& other) const {
        return std::bit_cast<std::uint64_t>(*this) == std::bit_cast<std::uint64_t>(other);
    }
};
static_assert(sizeof(Cell) == sizeof(std::uint64_t));

/// A cell as one word, and one word into a cell: a cell assigned member by
/// member takes five stores, and rows are written whole at every key.
inline std::uint64_t wordOf(const Cell& cell) { return std::bit_cast<std::uint64_t>(cell); }
inline void putWord(Cell* at, std::uint64_t word) { std::memcpy(static_cast<void*>(at), &word, sizeof word); }
/// The word of a cell in `look` with no character, and of that cell holding
/// `character`: the look's bytes and the character's do not overlap,
/// whatever the byte order, so an or puts them together. Rows of one look
/// are written a character at a time at every key.
inline std::uint64_t lookWord(const Cell& look) {
    return wordOf(Cell{0, look.foreground, look.background, look.attributes});
}
inline std::uint64_t withCharacter(std::uint64_t lookWord, char32_t character) {
    return lookWord | wordOf(Cell{character, 0, 0, 0});
}
/// `value` into every cell from `first` to `last`.
inline void fillCells(Cell* first, Cell* last, const Cell& value) {
    std::uint64_t word = wordOf(value);
    for (; first != last; ++first) putWord(first, word);
}

/// Moves the items from `first` to `last` up `shift` places (down, where it
/// is negative), those pushed out coming in at the other end. A key moves
/// the rows of a page by one: that is done here, inline, and any other
/// shift by the library's rotation, a function of its own.
template <typename T>
inline void rotateRows(T* first, T* last, int shift) {
    if (shift == 1) {
        T front = *first;
        std::move(first + 1, last, first);
        *(last - 1) = front;
    } else if (shift == -1) {
        T back = *(last - 1);
        std::move_backward(first, last - 1, last);
        *first = back;
    } else if (shift != 0) {
        std::rotate(first, shift > 0 ? first + shift : last + shift, last);
    }
}

/// Rows live apart in one store, so that moving rows moves only where each
/// begins; and each row keeps a key of its cells, made when it is first
/// asked for, so that a painter that compares screens by rows hashes only
/// the rows drawn since it last looked. A row changed a cell at a time
/// (the status row, a few digits at every key) also keeps which columns
/// changed since its key was made: its next key is made from the last and
/// those columns alone, and a painter that shows the row as it was then
/// need look at no other column.
class CellGrid {
public:
    CellGrid(int rows, int columns);

    int rows() const { return rowCount; }
    int columns() const { return columnCount; }

    Cell& at(int column, int row) { return this->row(row)[column - 1]; }
    const Cell& at(int column, int row) const { return this->row(row)[column - 1]; }
    /// Row `row`'s cells, from column 1.
    const Cell* row(int row) const { return &content[rowStarts[row - 1]]; }
    /// The same, to change in any column: the row's key is forgotten.
    Cell* row(int row) {
        states[row - 1].key = 0;
        return &content[rowStarts[row - 1]];
    }
    /// The cell at `column` of row `row`, to change: only that column
    /// counts as changed since the row's key was made.
    Cell& cellToChange(int column, int row) {
        RowState& state = states[row - 1];
        state.firstChanged = std::min(state.firstChanged, column);
        state.lastChanged = std::max(state.lastChanged, column);
        return content[rowStarts[row - 1] + (column - 1)];
    }
    /// A key of row `row`: rows with different cells almost surely have
    /// different keys. Rows with the same cells have the same key, but for
    /// a row changed a cell at a time, whose key is made from its last one:
    /// two such may differ, which costs a painter only bytes. Never 0.
    std::uint64_t rowKey(int row) const {
        RowState& state = states[row - 1];
        if (state.key != 0 && state.firstChanged > state.lastChanged) return state.key;
        state = {peekRowKey(row), NoneChanged, 0};
        return state.key;
    }
    /// The key rowKey gives, without keeping it: the columns changed since
    /// the last key stay told, for the painter.
    std::uint64_t peekRowKey(int row) const {
        const RowState& state = states[row - 1];
        if (state.key == 0) return hashRow(row);
        return state.firstChanged <= state.lastChanged ? keyAfterChanges(row) : state.key;
    }
    /// How row `row` changed since its key was last asked for: that key,
    /// and the columns changed since, `first` to `last` (none where `first`
    /// > `last`); `keyBefore` is 0 where any column may have changed.
    struct Changes {
        std::uint64_t keyBefore;
        int first;
        int last;
    };
    Changes changesSinceKeyed(int row) const {
        const RowState& state = states[row - 1];
        return {state.key, state.firstChanged, state.lastChanged};
    }

    /// Adds a row at the bottom, of `filler` cells.
    void addRow(const Cell& filler);
    /// Every cell `filler`.
    void fill(const Cell& filler);
    /// Rows `top` to `bottom` move up `shift` rows (down, where it is
    /// negative; fewer than the rows moved); the rows that come in at the
    /// other end hold what the rows pushed out held, to be written anew.
    void moveRows(int top, int bottom, int shift);
    /// Rows `top` to `bottom` move up one row; `bottom` becomes `filler`.
    void scrollUp(int top, int bottom, const Cell& filler);

    /// A cluster's characters, by the number its cell holds.
    const std::u32string& cluster(char32_t number) const { return clusters[number]; }
    /// Keeps `characters`, returning the number a cell is to hold.
    char32_t addCluster(std::u32string characters);
    void forgetClusters();
    /// A hash of the characters of the cluster `cell` holds; 0 for a cell
    /// that holds none.
    std::uint64_t clusterHash(const Cell& cell) const;
    std::size_t clusterCount() const { return clusters.size(); }

    int cursorColumn = 1;
    int cursorRow = 1;
    /// Bells sounded so far; the terminal rings once for any new ones.
    unsigned bells = 0;

private:
    // A row's key, and the columns changed since it was made: none where
    // `firstChanged` > `lastChanged`. Moves with the row.
    struct RowState {
        std::uint64_t key = 0;  // 0 where not known
        int firstChanged = NoneChanged;
        int lastChanged = 0;
    };
    static constexpr int NoneChanged = 1 << 30;

    std::uint64_t hashRow(int row) const;
    std::uint64_t keyAfterChanges(int row) const;

    int rowCount;
    int columnCount;
    std::vector<Cell> content;
    std::vector<std::size_t> rowStarts;  // where each row's cells begin in `content`
    mutable std::vector<RowState> states;
    std::vector<std::u32string> clusters;
};
