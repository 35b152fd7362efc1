/*
 * Checks CellGrid's row keys and its record of the columns changed in a row. A key is computed
 * from a row's cells and is equal for rows with equal cells. Changes made through cellToChange are
 * tracked as a span from the first to the last column, together with the key the row had when it
 * was last keyed. Writing through row() instead leaves the columns unknown, which shows as a
 * keyBefore of 0. The helper write uses row() and change uses cellToChange, so each test picks its
 * path through these two.
 */
#include "console/CellGrid.hpp"

#include <gtest/gtest.h>

namespace {

void write(CellGrid& grid, int row, std::u32string_view text) {
    Cell* cells = grid.row(row);
    for (std::size_t at = 0; at < text.size(); ++at) cells[at].character = text[at];
}

void change(CellGrid& grid, int column, int row, char32_t character) {
    grid.cellToChange(column, row).character = character;
}

}  // namespace

TEST(CellGrid, RowsWithTheSameCellsHaveTheSameKey) {
    CellGrid grid(3, 8);
    write(grid, 1, U"status");
    write(grid, 2, U"status");
    write(grid, 3, U"statue");
    EXPECT_EQ(grid.rowKey(1), grid.rowKey(2));
    EXPECT_NE(grid.rowKey(1), grid.rowKey(3));
    // Turning "statue" into "status" cell by cell through row() makes its key equal row 1's again:
    // the key follows the cells alone.
    grid.row(3)[5].character = U's';
    EXPECT_EQ(grid.rowKey(1), grid.rowKey(3));
}

// A row changed a cell at a time says which columns changed since its key
// was asked for, and its next key tells it from what it was.
TEST(CellGrid, ARowChangedCellByCellKeepsTheColumnsChanged) {
    CellGrid grid(2, 20);
    write(grid, 1, U"lines 1-9 of 40");
    std::uint64_t before = grid.rowKey(1);
    // An empty span shows as first greater than last, as it is right after a key is taken.
    EXPECT_GT(grid.changesSinceKeyed(1).first, grid.changesSinceKeyed(1).last);
    change(grid, 9, 1, U'8');
    // Columns 9 and then 7 give the span 7 to 9, whatever order the changes came in.
    change(grid, 7, 1, U'0');
    CellGrid::Changes changes = grid.changesSinceKeyed(1);
    EXPECT_EQ(changes.keyBefore, before);
    EXPECT_EQ(changes.first, 7);
    EXPECT_EQ(changes.last, 9);

    std::uint64_t after = grid.rowKey(1);
    EXPECT_NE(after, before);
    EXPECT_GT(grid.changesSinceKeyed(1).first, grid.changesSinceKeyed(1).last);
    change(grid, 9, 1, U'9');
    // Taking a key resets the span, and the next change records that new key as keyBefore.
    EXPECT_EQ(grid.changesSinceKeyed(1).keyBefore, after);
    EXPECT_NE(grid.rowKey(1), after);

    // Written anywhere, the row's columns are no longer known.
    grid.row(1)[0].character = U'L';
    EXPECT_EQ(grid.changesSinceKeyed(1).keyBefore, 0u);
}

TEST(CellGrid, ARowsKeyAndChangesMoveWithIt) {
    CellGrid grid(3, 10);
    write(grid, 1, U"first");
    write(grid, 2, U"second");
    std::uint64_t first = grid.rowKey(1);
    grid.rowKey(2);
    change(grid, 3, 2, U'x');
    // The test expects rows to move down by one: row 1's key is then found on row 2, and row 2's
    // change at column 3 is reported for row 3 with a nonzero keyBefore.
    grid.moveRows(1, 3, -1);
    EXPECT_EQ(grid.rowKey(2), first);
    CellGrid::Changes moved = grid.changesSinceKeyed(3);
    EXPECT_EQ(moved.first, 3);
    EXPECT_EQ(moved.last, 3);
    EXPECT_NE(moved.keyBefore, 0u);
}
