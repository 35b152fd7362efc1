#pragma once

// What the painter knows while it paints: how each cell looks (its
// appearance), what the terminal shows and where its cursor and drawing
// state stand (the pen), and the screen it is to show with a key of each
// row. The painter's parts share these; nothing outside the painter does.

#include "console/CellGrid.hpp"
#include "terminal/Glyphs.hpp"
#include "terminal/TerminalColours.hpp"
#include "terminal/TerminalDescription.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// How a cell shows, as one number: cells that look the same have the same
/// number, whatever their colours (a blank shows only its background). 0 for
/// a cell whose look is not known. It holds the character and the look, so
/// that a cell shown can be written again as it is.
///
/// Bit by bit: 0-1 the kind (1 a blank, 2 a glyph, 3 the second cell of a
/// wide character), 2 bold, 3 blink, 4 reverse, 5 a cluster (the character
/// bits hold a hash of its characters), 8-15 the foreground, 16-23 the
/// background, 32-63 the character.
using Appearance = std::uint64_t;
inline constexpr Appearance UnknownAppearance = 0;

inline bool blankIn(Appearance appearance) { return (appearance & 3) == 1; }
inline bool wideEndIn(Appearance appearance) { return (appearance & 3) == 3; }
inline bool clusterIn(Appearance appearance) { return (appearance & 32) != 0; }
inline char32_t characterIn(Appearance appearance) {
    return blankIn(appearance) ? U' ' : static_cast<char32_t>(appearance >> 32);
}
CellLook lookIn(Appearance appearance);

/// The appearance of `character` in `look`; `blank` when it shows only its background.
Appearance appearanceOf(char32_t character, const CellLook& look, bool blank);

/// `count` appearances from `first` set to `value`: a row is filled at
/// every scroll.
void fillAppearances(Appearance* first, std::size_t count, Appearance value);

/// The cells of a screen as appearances and looks, through tables made once
/// for the terminal: a cell's colours and attributes index them.
class CellAppearances {
public:
    CellAppearances(const GlyphTable& glyphs, ColourSupport colours);

    /// Every cell of every plan is looked at this way: the common case stays inline.
    /// Whether `cell` shows only its background: as of(cell) is a blank.
    bool blank(const Cell& cell) const {
        return !(cell.attributes & (WideEnd | Cluster)) && glyphs.blank(cell.character);
    }
    Appearance of(const Cell& cell, const CellGrid& grid) const {
        int colours = colourIndex(cell);
        if (cell.attributes & (WideEnd | Cluster)) return partOf(cell, grid, colours);
        if (glyphs.blank(cell.character)) return blanks[colours];
        return glyphLooks[colours] | Appearance{cell.character} << 32;
    }
    /// The appearances of `count` cells of a row of `grid`, into `into`.
    void rowOf(const Cell* cells, int count, const CellGrid& grid, Appearance* into) const;
    CellLook lookOf(const Cell& cell) const { return looks[colourIndex(cell)]; }
    /// The look of a blank in background `background` (0..7).
    CellLook blankLook(int background) const { return looks[background << 4]; }

private:
    /// A wide character's second half, or a cluster.
    Appearance partOf(const Cell& cell, const CellGrid& grid, int colours) const;
    /// The cells of a row four at a time, as far as it goes; returns how far.
    int rowOfAvx2(const Cell* cells, int count, const CellGrid& grid, Appearance* into) const;
    static int colourIndex(const Cell& cell) {
        return cell.foreground | cell.background << 4 | (cell.attributes & (Blink | Reverse)) << 7;
    }

    const GlyphTable& glyphs;
    std::array<CellLook, 512> looks;
    std::array<Appearance, 512> blanks;
    std::array<Appearance, 512> glyphLooks;  // a glyph's appearance, less its character
};

enum class Toggle : std::uint8_t { Off, On, Unknown };

/// The terminal's cursor and drawing state. Rows and columns count from 1;
/// 0 means not known.
struct Pen {
    int row = 0;
    int column = 0;
    /// Written into the terminal's last column: the cursor stays there,
    /// waiting to wrap, until it is moved (xenl).
    bool waitingToWrap = false;
    CellLook look;
    bool lookKnown = false;
    Toggle lineDrawing = Toggle::Unknown;
    int regionTop = 0;  // 0: the scroll region is not known
    int regionBottom = 0;
};

/// What the terminal shows of the area Velor paints: each cell's appearance
/// (an erased cell is a blank in the background it was erased with), and
/// the pen. Rows live apart, as in the cell grid, so that a scroll moves
/// only where each begins.
struct ShownScreen {
    int rows = 0;
    int columns = 0;
    Pen pen;

    /// Nothing known, on an area of `rows` by `columns`.
    void reset(int newRows, int newColumns);
    Appearance* row(int row) { return &cells[rowStarts[row - 1]]; }
    const Appearance* row(int row) const { return &cells[rowStarts[row - 1]]; }
    Appearance& at(int row, int column) { return this->row(row)[column - 1]; }
    Appearance at(int row, int column) const { return cells[rowStarts[row - 1] + (column - 1)]; }
    /// Every cell `appearance`.
    void fill(Appearance appearance) { fillAppearances(cells.data(), cells.size(), appearance); }
    /// Rows `top` to `bottom` move up `shift` rows (down, where it is
    /// negative); the rows that come in show `incoming`.
    void moveRows(int top, int bottom, int shift, Appearance incoming);
    bool anythingKnown() const;

private:
    std::vector<Appearance> cells;
    std::vector<std::size_t> rowStarts;
};

/// The screen to paint, and a key of each of its rows: rows with the same
/// key look the same (the converse need not hold; it costs only bytes).
/// Each plan and the painting look at the same cells' appearances: a row's
/// are worked out when first asked for in a frame, and kept while few other
/// rows are asked for. A frame that scrolls asks for a few rows, and those
/// stay; a new page asks for every row two or three times, and each is
/// worked out again, which costs less than keeping a second picture of a
/// big window in memory.
///
/// A row that the terminal showed as it was when last keyed, and that has
/// changed since only in some columns (the status row, at every key), is
/// worked out in those columns alone, and the rest only where a plan asks
/// for the whole row: where it stays in place, nothing else of it need be
/// looked at.
class PaintTarget {
public:
    const CellGrid* grid = nullptr;
    std::vector<std::uint64_t> rowKeys;  // from row 1; 0 unused

    /// A row that differs from what the terminal showed at the frame's
    /// start only in columns `first` to `last`.
    struct ChangedColumns {
        int row;
        int first;
        int last;
        int slot;  // where its appearances are kept
    };

    /// `shownRowKeys`: the key of the screen's row that each row of the
    /// terminal shows (see Painter), 0 where not known; from row 1.
    void prepare(const CellGrid& screen, const CellAppearances& cellAppearances,
                 const std::vector<std::uint64_t>& shownRowKeys);
    const Cell& cell(int row, int column) const { return grid->at(column, row); }
    int rows() const { return grid->rows(); }
    int columns() const { return grid->columns(); }
    /// Row `row`'s appearances, from column 1. The pointer holds while no
    /// other row is asked for: a caller looks at one row at a time.
    const Appearance* appearanceRow(int row) const {
        int slot = slotOfRow[row - 1];
        if (slot < 0) slot = workOut(row);
        return &appearances[static_cast<std::size_t>(slot) * columns()];
    }
    /// Whether row `row` changed only in some columns, and which: few rows
    /// do, so they are looked for in turn.
    const ChangedColumns* changedColumns(int row) const {
        for (const ChangedColumns& changed : changedRows) {
            if (changed.row == row) return &changed;
        }
        return nullptr;
    }
    /// The appearances of such a row, from column 1, worked out from its
    /// first changed column to the column after its last.
    const Appearance* changedAppearances(const ChangedColumns& changed) const {
        return &appearances[static_cast<std::size_t>(changed.slot) * columns()];
    }

private:
    /// The bytes of appearances kept, as rows: all rows of an 80x25 screen.
    static constexpr std::size_t KeptBytes = 16 * 1024;
    /// Where a changed row's slot is only worked out in its changed columns.
    static constexpr int PartlyWorkedOut = -2;

    int workOut(int row) const;
    void workOutColumns(int row, int slot, int first, int last) const;

    const CellAppearances* cellAppearances = nullptr;
    std::vector<ChangedColumns> changedRows;
    int keptSlots = 0;                            // the slots taken in turn; changed rows' come after
    mutable std::vector<Appearance> appearances;  // a row to each slot
    mutable std::vector<int> slotOfRow;           // from row 1 at 0; -1 where not worked out
    mutable std::vector<int> rowOfSlot;           // 0 for an empty slot
    mutable int nextSlot = 0;                     // the slot to fill next: the oldest
};

/// Terminfo's patterns filled in. A pattern that only puts its parameters,
/// in order, between fixed bytes (as the cursor moves of most terminals do)
/// is filled at once; any other is filled by terminfo's machine, and the
/// last few kept: a frame sends few, and mostly those of the frame before.
class SequenceCache {
public:
    /// `pattern` filled with `first` and `second`, added to `out`.
    void appendFilled(std::string& out, const std::string& pattern, int first, int second = 0) const;
    /// Its length, without filling it where the pattern is fixed pieces.
    std::size_t filledLength(const std::string& pattern, int first, int second = 0) const;

private:
    struct FixedPieces {
        const std::string* pattern = nullptr;
        bool fixed = false;
        int increment = 0;   // 1 after "%i"
        int parameters = 0;  // put in order: %p1%d, then %p2%d
        std::array<std::string, 3> pieces;
    };
    const FixedPieces& piecesOf(const std::string& pattern) const;

    struct FilledSequence {
        const std::string* pattern = nullptr;
        int first = 0;
        int second = 0;
        std::string bytes;
    };
    mutable std::array<FixedPieces, 8> fixedPieces;
    mutable std::array<FilledSequence, 256> sequences;
};

/// What painting needs to know beyond the screens: the terminal, its glyphs
/// and looks, and its size.
struct PaintContext {
    const TerminalDescription& terminal;
    const GlyphTable& glyphs;
    const CellAppearances& appearances;
    const SequenceCache& sequences;
    int terminalRows;
    int terminalColumns;
    /// The fewest bytes that move the cursor right along its row; 0 where
    /// the terminal has no such move.
    std::size_t fewestBytesRight = 0;
};
