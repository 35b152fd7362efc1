// Frames of random changes, painted and read back through a terminal
// emulator: after every frame the emulator shows exactly the grid's cells.
// The changes are those the views make: cells written, rows moved up and
// down as a page scrolls (the rows that come in written or not), rows
// scrolled in blank, the whole grid filled, wide characters and clusters.
// The painter trusts each row's key and paints only what it thinks changed:
// a key left standing after a change shows here as a cell the terminal
// never got.

#include "terminal/Painter.hpp"
#include "terminal/Terminfo.hpp"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>
#include <utility>

namespace {

class Emulator {
public:
    Emulator(int rows, int columns) : terminal(vterm_new(rows, columns)) {
        vterm_set_utf8(terminal, 1);
        screen = vterm_obtain_screen(terminal);
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(terminal); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(terminal, bytes.data(), bytes.size()); }
    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell raw{};
        vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &raw);
        return raw;
    }

private:
    VTerm* terminal;
    VTermScreen* screen = nullptr;
};

int colourOf(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return DefaultColour;
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

// What differs between the grid's cell and the emulator's, or "".
std::string difference(const CellGrid& grid, int row, int column, const VTermScreenCell& shown, ColourSupport colours) {
    const Cell& cell = grid.at(column, row);
    if (cell.attributes & WideEnd) return "";
    std::u32string_view wanted = (cell.attributes & Cluster) ? std::u32string_view(grid.cluster(cell.character))
                                 : cell.character == PcNul   ? U" "
                                                             : std::u32string_view(&cell.character, 1);
    std::u32string got;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && shown.chars[i] != 0; ++i) got.push_back(shown.chars[i]);
    if (got.empty()) got.push_back(U' ');
    if (got != wanted) return "character";
    if ((shown.width == 2) != ((cell.attributes & WideStart) != 0)) return "width";
    CellLook look = cellLook(cell, colours);
    if (colourOf(shown.bg, false) != look.background || (shown.attrs.reverse != 0) != look.reverse) return "background";
    if (wanted == U" ") return "";
    if (colourOf(shown.fg, true) != look.foreground || (shown.attrs.bold != 0) != look.bold ||
        (shown.attrs.blink != 0) != look.blink) {
        return "look";
    }
    return "";
}

class RandomFrames {
public:
    RandomFrames(CellGrid& grid, unsigned seed) : grid(grid), random(seed) {}

    void change() {
        switch (pick(10)) {
        case 0: return moveRows(true);
        case 1: return moveRows(false);
        case 2: return grid.scrollUp(1 + pick(grid.rows() / 2), grid.rows(), randomCell());
        case 3: return fillAnew();
        case 4: return putWide();
        case 5: return putCluster();
        case 6:
        case 7: return changeCellByCell();
        default: return writeCells();
        }
    }

private:
    int pick(int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); }

    Cell randomCell() {
        static const char32_t characters[] = {U' ', U' ', U' ', U'a', U'b', U'Z', U'#', U'\u00e9', U'\u2500', PcNul};
        Cell cell{characters[pick(10)], static_cast<std::uint8_t>(pick(16)), static_cast<std::uint8_t>(pick(3)), 0};
        if (pick(6) == 0) cell.attributes |= Blink;
        if (pick(8) == 0) cell.attributes |= Reverse;
        return cell;
    }

    void writeCells() {
        for (int count = 1 + pick(12); count > 0; --count) {
            int row = 1 + pick(grid.rows());
            int column = 1 + pick(grid.columns());
            if (!(grid.at(column, row).attributes & (WideStart | WideEnd))) grid.at(column, row) = randomCell();
        }
    }

    // As a status row changes: a few cells of one row, each told to the grid.
    void changeCellByCell() {
        int row = 1 + pick(grid.rows());
        int column = 1 + pick(grid.columns());
        for (int count = 1 + pick(4); count > 0 && column <= grid.columns(); --count, column += 1 + pick(3)) {
            if (!(std::as_const(grid).at(column, row).attributes & (WideStart | WideEnd))) {
                grid.cellToChange(column, row) = randomCell();
            }
        }
    }

    // As a page scrolls: the rows move, and those that come in are drawn
    // anew, or (as a grid may) keep what the rows pushed out held.
    void moveRows(bool drawIncoming) {
        int top = 1 + pick(grid.rows() - 1);
        int bottom = top + 1 + pick(grid.rows() - top);
        int span = bottom - top + 1;
        int shift = (1 + pick(span - 1)) * (pick(2) == 0 ? 1 : -1);
        grid.moveRows(top, bottom, shift);
        if (!drawIncoming) return;
        int first = shift > 0 ? bottom - shift + 1 : top;
        for (int row = first; row < first + std::abs(shift); ++row) {
            Cell* cells = grid.row(row);
            for (int column = 0; column < grid.columns(); ++column) cells[column] = randomCell();
        }
    }

    void fillAnew() {
        grid.fill(randomCell());
        grid.forgetClusters();
    }

    // On two cells that hold no part of a wide character, so that none is cut.
    void putWide() {
        int row = 1 + pick(grid.rows());
        int column = 1 + pick(grid.columns() - 1);
        Cell& first = grid.at(column, row);
        Cell& second = grid.at(column + 1, row);
        if ((first.attributes | second.attributes) & (WideStart | WideEnd)) return;
        Cell wide = randomCell();
        wide.character = U'\u6f22';
        first = wide;
        first.attributes |= WideStart;
        second = wide;
        second.attributes |= WideEnd;
    }

    // Not in the last column: there the emulator drops the combining mark
    // that follows a character waiting to wrap.
    void putCluster() {
        int row = 1 + pick(grid.rows());
        int column = 1 + pick(grid.columns() - 1);
        Cell& cell = grid.at(column, row);
        if (cell.attributes & (WideStart | WideEnd)) return;
        cell = randomCell();
        cell.character = grid.addCluster(pick(2) == 0 ? U"e\u0301" : U"a\u0308");
        cell.attributes |= Cluster;
    }

    CellGrid& grid;
    std::mt19937 random;
};

TEST(PaintedScreen, EveryFrameShowsExactlyTheGrid) {
    std::string problem;
    std::optional<TerminalDescription> terminal = readTerminfo("xterm-256color", problem);
    ASSERT_TRUE(terminal) << problem;
    ColourSupport colours = colourSupport(terminal->colourCount, !terminal->setForeground.empty());
    GlyphTable glyphs = GlyphTable::unicode();
    for (auto [rows, columns] : {std::pair{12, 30}, std::pair{25, 80}}) {
        Painter painter(*terminal, glyphs, colours);
        painter.setTerminalSize(rows, columns);
        Emulator emulator(rows, columns);
        CellGrid grid(rows, columns);
        RandomFrames frames(grid, static_cast<unsigned>(rows));
        for (int frame = 0; frame < 600; ++frame) {
            for (int changes = 1 + frame % 3; changes > 0; --changes) frames.change();
            std::string out;
            painter.paint(grid, 0, out);
            emulator.feed(out);
            for (int row = 1; row <= rows; ++row) {
                for (int column = 1; column <= columns; ++column) {
                    std::string wrong = difference(grid, row, column, emulator.cell(row, column), colours);
                    ASSERT_EQ(wrong, "") << rows << "x" << columns << ", frame " << frame << ", row " << row
                                         << ", column " << column;
                }
            }
        }
    }
}

}  // namespace
