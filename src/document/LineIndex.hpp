#pragma once

// Where the lines of a document of any size are, without keeping them.
//
// The text is read front to back once, as far as it is needed. Every 1024
// stored lines, or where a piece of text passes 1 MiB, or around a line
// longer than 64 KiB, a checkpoint keeps where a stored line starts and the
// styles in force there: about 20 bytes for every thousand lines. A line is
// found again by reading from the checkpoint before it: at most a thousand
// lines of under 64 KiB each. The blocks of lines between checkpoints last
// found are kept, so that moving about a page reads nothing again.
//
// Lines count from 1, as the PC's slots do; marks hold what the PC's do:
// the number of the stored line a mark comes before.

#include "document/Document.hpp"
#include "document/LineReader.hpp"
#include "document/LineSplitter.hpp"
#include "document/Markers.hpp"
#include "document/TextSource.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct LineLocation {
    std::uint64_t offset;  // of its first byte in the document
    LineStyle style;
};

class LineIndex {
public:
    /// Lines of `text` from `start` (after a byte-order mark), in `reading`.
    LineIndex(TextSource& text, const Reading& reading, std::uint64_t start);

    /// Reads on, piece by piece, until `enough` holds or the text ends.
    /// `goOn` is asked after each piece; when it says no, reading stops
    /// there, to go on later. Returns the failed read, if one failed.
    std::optional<FileFailure> readOn(const std::function<bool()>& enough, const std::function<bool()>& goOn);

    /// Stored lines found so far; all of them once `complete`.
    std::int64_t knownLines() const { return lines; }
    bool complete() const { return ended; }
    /// Marks 1 to 9 as found so far, and how many marks there are in all. A
    /// mark holds the number of the stored line that comes after it, as the
    /// PC's marks hold its slot; a jump puts that line just above the page.
    const std::vector<std::int64_t>& marks() const { return firstMarks; }
    std::int64_t markCount() const { return allMarks; }
    /// Bytes read of the text, to tell how far reading has come.
    std::uint64_t bytesRead() const { return splitter.offset(); }

    /// Where stored line `line` (1 to knownLines()) starts, and its style.
    std::optional<LineLocation> locate(std::int64_t line);
    /// The last stored line that starts at or before `offset`: the line the
    /// byte there belongs to, unless it lies in a hidden line after it.
    std::optional<std::int64_t> lineAt(std::uint64_t offset);

private:
    struct Checkpoint {
        std::uint64_t offset;
        std::int64_t line;
        LineStyle style;
        LineStyle saved;
    };
    struct Block {
        std::size_t checkpoint = SIZE_MAX;
        std::vector<LineLocation> lines;
        std::uint64_t lastUse = 0;
    };

    void scan(std::string_view bytes);
    bool take(const FoundLine& line);
    std::optional<FileFailure> readPiece();
    Block& blockOf(std::size_t checkpoint);
    std::optional<FileFailure> fill(Block& block, std::size_t checkpoint);

    TextSource& text;
    bool carriageReturnBreaks;
    LineSplitter splitter;
    MarkerRules rules;
    std::int64_t lines = 0;
    bool ended = false;
    bool checkpointNext = true;
    std::size_t pieceSize = 16 * 1024;
    std::vector<Checkpoint> checkpoints;
    std::vector<std::int64_t> firstMarks;
    std::int64_t allMarks = 0;
    std::array<Block, 4> blocks;
    std::uint64_t uses = 0;
};
