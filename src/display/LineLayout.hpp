#pragma once

// How the Linux view lays out one stored line: each character in display
// columns, counted from 1, in the colour the line's style gives its column.
// A tab goes on to the next multiple of 8; a control byte shows its PC
// glyph in a cell of its own and moves nothing; a character two columns
// wide takes two; a combining mark stays with the character before it; a
// character the terminal cannot show is "?". The line comes in pieces, so
// that a line of any length is laid out in little memory.

#include "display/StyleRuns.hpp"
#include "document/Document.hpp"

#include <array>
#include <cstdint>
#include <string_view>

/// Where the laid-out characters go: a row of the screen, or an export.
class LineSink {
public:
    /// The character from byte `byte` of the line, at `column`, `width`
    /// columns wide, in PC colour `colour` (blinking with `blink`).
    virtual void character(std::int64_t column, char32_t character, int width, std::uint8_t colour, bool blink,
                           std::uint64_t byte) = 0;
    /// A combining mark on the character given last.
    virtual void mark(char32_t character) = 0;
    /// Whether characters from `column` on are still wanted.
    virtual bool wants(std::int64_t column) const = 0;
    /// Printable ASCII `text`, from byte `byte` and column `column` on, a
    /// column each, in one colour: as `character` for each, up to the first
    /// after which no more are wanted. Returns how many were taken.
    virtual std::size_t plainRun(std::int64_t column, std::string_view text, std::uint8_t colour, bool blink,
                                 std::uint64_t byte);

protected:
    ~LineSink() = default;
};

class LineLayout {
public:
    /// A line in `style`, its bytes UTF-8 where `utf8` (else code page 437),
    /// for a terminal that shows Unicode where `unicode` (else ASCII and the
    /// PC's box drawing).
    LineLayout(LineStyle style, bool utf8, bool unicode) : style(style), utf8(utf8), unicode(unicode) {}

    /// Lays out the next bytes of the line. False once the sink wants no more.
    bool feed(std::string_view bytes, LineSink& sink);
    /// The line ended: a character its last bytes cut short shows as "?".
    void finish(LineSink& sink);

    /// The columns the line takes so far.
    std::int64_t width() const { return nextColumn - 1; }

private:
    void feedUtf8(std::string_view bytes, LineSink& sink);
    void completeCarried(std::string_view& bytes, LineSink& sink);
    void place(char32_t character, LineSink& sink);
    void placeTab(LineSink& sink);
    void placeColumns(char32_t character, int width, LineSink& sink);
    bool placePlainRun(std::string_view& bytes, LineSink& sink);
    std::uint8_t colourAt(std::int64_t column, char32_t character);

    LineStyle style;
    bool utf8;
    bool unicode;
    std::int64_t nextColumn = 1;
    std::uint64_t pieceStart = 0;  // the offset in the line of the piece being laid out
    std::uint64_t byteAt = 0;      // of the character being placed
    bool markable = false;         // a character stands before, for a combining mark
    StyleRuns runs{};              // known from the first character on
    int run = 0;                   // the run the next column falls in
    bool separatorSeen = false;    // the ~ONE~ style's first "." or ","
    /// The start of a UTF-8 character the last piece cut short, and where it began.
    std::array<char, 4> carried{};
    std::size_t carriedLength = 0;
    std::uint64_t carriedStart = 0;
};

/// The colour of the cut mark's background: a colour no document line is drawn on.
inline constexpr std::uint8_t CutMarkBackground = 3;
