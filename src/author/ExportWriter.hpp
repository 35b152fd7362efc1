#pragma once

// The export formats, written a row at a time and a cell at a time, so that
// a document of any size, and a line of any length, passes through in
// little memory.

#include "author/exportDocument.hpp"
#include "console/CellGrid.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ExportWriter {
public:
    /// A writer of `format` appending to `out`, which the caller empties as it likes.
    static std::unique_ptr<ExportWriter> create(ExportFormat format, std::string& out);
    virtual ~ExportWriter() = default;

    /// Before the first row: the page's title, for HTML.
    virtual void beginPage(std::string_view title) { (void)title; }
    /// A row begins: the first row of a line carries the marks whose jump
    /// puts that line on the top row of the screen.
    virtual void beginRow(const std::vector<int>& marks) { (void)marks; }
    /// The next cell of the row, showing `characters`. Blanks at the end of
    /// a row are left out.
    void cell(const Cell& cell, std::u32string_view characters);
    /// The next cells of the row: printable ASCII, one character a cell, all
    /// in `look`. The same as a cell for each, only quicker.
    void asciiRun(std::string_view text, const Cell& look);
    void endRow();
    /// A whole row of printable ASCII in one look, with no marks.
    virtual void asciiRow(std::string_view text, const Cell& look) {
        beginRow({});
        asciiRun(text, look);
        endRow();
    }
    /// How much of a piece of lines went out as rows.
    struct LinesWritten {
        std::size_t bytes = 0;
        std::int64_t rows = 0;
    };
    /// At most `most` lines in one look, with no marks, each with its break
    /// (`lineBreak`, and an LF right after a CR): a row each, as long as each
    /// is a stored line (beginning with neither "~" nor its break) of
    /// printable ASCII, whose break is whole in `lines`.
    virtual LinesWritten asciiLines(std::string_view lines, char lineBreak, const Cell& look, std::int64_t most);
    /// After the last row: a row for the marks that lie after the last line,
    /// and the links to the first `marks` marks.
    virtual void endPage(const std::vector<int>& marksAfterTheEnd, int marks) {
        (void)marksAfterTheEnd;
        (void)marks;
    }

protected:
    explicit ExportWriter(std::string& out) : out(out) {}
    virtual void write(const Cell& cell, std::u32string_view characters) = 0;
    /// Writes printable ASCII in `look`, its first character no blank.
    virtual void writeAscii(std::string_view text, const Cell& look) = 0;
    virtual void finishRow() = 0;

    std::string& out;

private:
    void writeBlanks();
    void addBlanks(const Cell& blank, std::uint64_t count);

    /// Blanks waiting for a cell that is none, in runs of one look.
    std::vector<std::pair<Cell, std::uint64_t>> blanks;
};

/// The characters a cell shows: its own, or its cluster's, from `grid`.
std::u32string_view cellCharacters(const Cell& cell, const CellGrid& grid, char32_t& single);
