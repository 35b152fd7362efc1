#pragma once

// The Linux view's page: row r shows stored line top + r of the document
// and nothing else, from display column left + 1 on. A line never wraps into
// the next row; where it goes on past the right edge, the last column shows
// the cut mark. The last row of the screen is the status row.

#include "console/CellGrid.hpp"
#include "display/LineLayout.hpp"
#include "document/NamedDocument.hpp"

#include <cstdint>
#include <string>
#include <vector>

/// Bytes of a line, from `first` up to `end`, that a search matched.
struct ByteRange {
    std::uint64_t first;
    std::uint64_t end;
};

/// Where the page stands.
struct PageView {
    std::int64_t top = 0;   // lines above row 1
    std::int64_t left = 0;  // display columns left of column 1
};

/// What matches on a line, for the page to show in reverse video.
class Highlighter {
public:
    /// The matches on the line whose bytes are `line`.
    virtual void matches(std::string_view line, std::vector<ByteRange>& found) const = 0;

protected:
    ~Highlighter() = default;
};

/// A line's text and style, for the row that shows it.
struct RowLine {
    bool exists = false;  // a stored line; else the row is blank
    LineStyle style = 0;
    std::string bytes;
};

/// Draws `line` on row `row` of `grid`, from display column `left` + 1 on,
/// with `matched` bytes in reverse video. `utf8`: the line's bytes are UTF-8;
/// `unicode`: the terminal shows Unicode. Returns the columns the line takes
/// as far as it was laid out (to the right edge and one past).
std::int64_t drawRow(CellGrid& grid, int row, const RowLine& line, std::int64_t left, bool utf8, bool unicode,
                     const std::vector<ByteRange>& matched);

/// The cut mark: ">" in black on cyan, a look no document line has.
Cell cutMark();

/// Draws the rows of the page, reading what they show from the document.
/// It remembers what it drew: a page moved by a few lines, at the same
/// place across, scrolls what it has and reads only the rows that come in.
class ViewPage {
public:
    /// Draws rows 1 to the last but one of `grid` for `view`.
    void draw(CellGrid& grid, NamedDocument& document, const PageView& view, bool unicode,
              const Highlighter* highlighter);
    /// After a change that rows already drawn do not show (a new search).
    void forget() { drawnTop = -1; }
    /// The widest of the page's lines, measured as far as `limit` columns.
    std::int64_t widestLine(NamedDocument& document, const PageView& view, int rows, std::int64_t limit, bool unicode);

private:
    void drawLineRow(CellGrid& grid, int row, NamedDocument& document, std::int64_t line, std::int64_t left,
                     bool unicode, const Highlighter* highlighter);
    bool scrollDrawn(CellGrid& grid, const PageView& view, std::int64_t knownLines, int rows, int& firstNew,
                     int& lastNew);

    std::int64_t drawnTop = -1;
    std::int64_t drawnKnownLines = 0;  // the document's lines known when the page was drawn
    std::int64_t drawnLeft = 0;
    int drawnRows = 0;
    int drawnColumns = 0;
    RowLine line;
    std::vector<ByteRange> matched;
};
