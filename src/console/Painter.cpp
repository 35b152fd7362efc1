#include "console/Painter.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Appearance = Painter::Appearance;
using Toggle = Painter::Toggle;
constexpr int Rows = Painter::Rows;
constexpr int Columns = Painter::Columns;
constexpr Appearance Unknown = 0;

// How far a move may go one step at a time before a parameterised move is
// surely shorter.
constexpr int MaxSteps = 4;

// What clearing the screen or setting up a scroll costs beyond the cells,
// for guessing which way to paint a frame is shortest.
constexpr int ClearCost = 12;
constexpr int ScrollCost = 16;
constexpr int MoveCost = 3;

std::string repeated(const std::string& step, int times) {
    std::string steps;
    for (int i = 0; i < times; ++i) steps += step;
    return steps;
}

int colourIndex(const Cell& cell) { return cell.foreground | cell.background << 4 | (cell.blink ? 128 : 0); }

std::uint64_t mix(std::uint64_t hash, std::uint64_t value) { return (hash ^ value) * 1099511628211ull; }

}  // namespace

// One way of painting a frame, on what the terminal shows or on a copy of
// it: where the painter cannot tell which way is shortest, it works out a few.
class Stroke {
public:
    Stroke(const Painter& painter, Painter::Shown& shown) : state(shown), painter(painter) {}

    /// Paints every row but those marked as already showing what they must.
    void paintAll(const std::array<bool, Rows + 1>& rowsInPlace);
    void clearScreen(const CellLook& blank);
    void scroll(int top, int bottom, int shift);

    std::string out;
    Painter::Shown& state;

private:
    const TerminalDescription& terminal() const { return painter.terminal; }
    const Painter::Target& target() const { return painter.target; }
    const Glyph& glyph(std::uint8_t byte) const { return painter.glyphs[byte]; }
    bool sameOnScreen(int row, int column) const;
    bool erasable(const CellLook& look) const;
    Appearance erasedCell() const;

    void ensureRegion(int top, int bottom);
    void knowRegion();
    void moveTo(int row, int column);
    void moveToRow(int row);
    std::string shortestMove(int row, int column) const;
    std::string verticalMove(int row) const;
    std::string horizontalMove(int fromColumn, int column) const;
    bool canStepDown(int from, int steps) const;
    bool canStepUp(int from, int steps) const;
    bool rewriteGap(int row, int column, std::size_t moveLength);
    void setLook(const CellLook& want, bool blank);
    void attributesOff();
    void setLineDrawing(Toggle wanted);
    void put(int row, int column);
    void putDifferences(int row, int fromColumn, int toColumn);
    void eraseFrom(int row, int column);
    int erasableTail(int row) const;
    void paintRow(int row);

    const Painter& painter;
};

bool Stroke::sameOnScreen(int row, int column) const {
    Appearance shown = state.at(row, column);
    return shown != Unknown && shown == painter.appearanceOf(target().cell(row, column));
}

// Erasing fills with the current background only where the terminal says so
// (bce); elsewhere with its own default, which need not be black.
bool Stroke::erasable(const CellLook& look) const {
    return !look.reverse && (terminal().backColourErase || look.background == DefaultColour);
}

Appearance Stroke::erasedCell() const {
    CellLook look;
    if (terminal().backColourErase && state.pen.lookKnown) look.background = state.pen.look.background;
    return Painter::appearanceOf(' ', look, true);
}

void Stroke::ensureRegion(int top, int bottom) {
    Painter::Pen& pen = state.pen;
    if (pen.regionTop == top && pen.regionBottom == bottom) return;
    out += expandSequence(terminal().scrollRegion, top - 1, bottom - 1);
    pen.regionTop = top;
    pen.regionBottom = bottom;
    pen.row = pen.column = 0;  // Setting the region homes the cursor on most terminals.
    pen.waitingToWrap = false;
}

// Where the scroll region is not known, it is set to the whole terminal, so
// that a line feed can move the cursor down.
void Stroke::knowRegion() {
    if (state.pen.regionTop != 0) return;
    if (terminal().scrollRegion.empty()) {
        state.pen.regionTop = 1;
        state.pen.regionBottom = painter.terminalRows;
        return;
    }
    ensureRegion(1, painter.terminalRows);
}

// A line feed at the foot of the scroll region scrolls it, and so may a
// cursor-up at its top (screen's is a reverse index): steps stop short of both.
bool Stroke::canStepDown(int from, int steps) const {
    const Painter::Pen& pen = state.pen;
    if (pen.regionTop == 0 || steps > MaxSteps) return false;
    for (int row = from; row < from + steps; ++row) {
        if (row == pen.regionBottom || row >= painter.terminalRows) return false;
    }
    return true;
}

bool Stroke::canStepUp(int from, int steps) const {
    const Painter::Pen& pen = state.pen;
    if (pen.regionTop == 0 || steps > MaxSteps) return false;
    for (int row = from; row > from - steps; --row) {
        if (row == pen.regionTop || row <= 1) return false;
    }
    return true;
}

std::string Stroke::verticalMove(int row) const {
    const Painter::Pen& pen = state.pen;
    int steps = row - pen.row;
    if (steps == 0) return {};
    std::string best = painter.filled(terminal().rowAddress, row - 1);
    // From the wrap-waiting last column only absolute moves are safe everywhere.
    if (pen.waitingToWrap) return best;
    std::string stepped;
    if (steps > 0 && !terminal().cursorDown.empty() && canStepDown(pen.row, steps)) {
        stepped = repeated(terminal().cursorDown, steps);
    } else if (steps < 0 && !terminal().cursorUp.empty() && canStepUp(pen.row, -steps)) {
        stepped = repeated(terminal().cursorUp, -steps);
    }
    if (!stepped.empty() && (best.empty() || stepped.size() < best.size())) best = stepped;
    return best;
}

// The shortest way along a row, or "" when there is none (or none is needed).
std::string Stroke::horizontalMove(int fromColumn, int column) const {
    const TerminalDescription& t = terminal();
    if (fromColumn == column) return {};
    std::string best = painter.filled(t.columnAddress, column - 1);
    auto consider = [&best](std::string candidate) {
        if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) best = std::move(candidate);
    };
    auto rightBy = [this, &t](int count) { return painter.filled(t.cursorRight, count); };
    bool waiting = state.pen.waitingToWrap;
    if (column > fromColumn && !waiting) consider(rightBy(column - fromColumn));
    if (column < fromColumn && fromColumn - column <= MaxSteps && !waiting) {
        consider(repeated(t.cursorLeft, fromColumn - column));
    }
    if (!t.carriageReturn.empty()) consider(column == 1 ? t.carriageReturn : t.carriageReturn + rightBy(column - 1));
    return best;
}

// Any cursor address takes four bytes at least (ESC, a letter, two
// coordinates): a relative move no longer than this needs no comparing.
constexpr std::size_t ShortestAddress = 4;

std::string Stroke::shortestMove(int row, int column) const {
    const Painter::Pen& pen = state.pen;
    std::string relative;
    bool relativeFound = false;
    if (pen.row != 0 && pen.column != 0) {
        std::string vertical = verticalMove(row);
        std::string horizontal = horizontalMove(pen.column, column);
        relativeFound = (row == pen.row || !vertical.empty()) && (column == pen.column || !horizontal.empty());
        relative = vertical + horizontal;
        if (relativeFound && relative.size() < ShortestAddress) return relative;
    }
    std::string best = painter.filled(terminal().cursorAddress, row - 1, column - 1);
    if (row == 1 && column == 1 && !terminal().cursorHome.empty() && terminal().cursorHome.size() < best.size()) {
        best = terminal().cursorHome;
    }
    return relativeFound && relative.size() < best.size() ? relative : best;
}

// Anywhere on `row`: where the cursor's column, or column 1, is nearest.
void Stroke::moveToRow(int row) {
    const Painter::Pen& pen = state.pen;
    if (pen.row == row) return;
    bool columnKnown = pen.row != 0 && pen.column != 0;
    if (columnKnown && shortestMove(row, pen.column).size() <= shortestMove(row, 1).size())
        return moveTo(row, pen.column);
    moveTo(row, 1);
}

void Stroke::moveTo(int row, int column) {
    Painter::Pen& pen = state.pen;
    if (pen.row == row && pen.column == column) return;
    // Some terminals draw a move's path in bold or reverse unless told otherwise.
    if (!terminal().moveInAttributes && pen.lookKnown && (pen.look.bold || pen.look.blink || pen.look.reverse)) {
        attributesOff();
    }
    std::string move = shortestMove(row, column);
    if (rewriteGap(row, column, move.size())) return;
    out += move;
    pen.row = row;
    pen.column = column;
    pen.waitingToWrap = false;
}

// On the same row, writing the few cells between the cursor (or the start
// of the row, after a carriage return) and its target again, as they are,
// can be shorter than any move.
bool Stroke::rewriteGap(int row, int column, std::size_t moveLength) {
    const Painter::Pen& pen = state.pen;
    if (pen.row != row || pen.column == 0 || !pen.lookKnown) return false;
    bool fromHere = !pen.waitingToWrap && column > pen.column;
    std::string gap = fromHere ? std::string{} : terminal().carriageReturn;
    if (!fromHere && gap.empty()) return false;
    for (int x = fromHere ? pen.column : 1; x < column; ++x) {
        Appearance cell = state.at(row, x);
        if (cell == Unknown) return false;
        const Glyph& g = glyph(Painter::byteIn(cell));
        CellLook look = Painter::lookIn(cell);
        bool lookFits =
            g.blank() ? look.background == pen.look.background && look.reverse == pen.look.reverse : look == pen.look;
        bool setFits = g.blank() || (g.lineDrawing ? pen.lineDrawing == Toggle::On : pen.lineDrawing == Toggle::Off);
        if (!lookFits || !setFits) return false;
        gap += g.text();
        if (gap.size() >= moveLength) return false;
    }
    out += gap;
    state.pen.column = column;
    state.pen.waitingToWrap = false;
    return true;
}

void Stroke::attributesOff() {
    Painter::Pen& pen = state.pen;
    out += terminal().attributesOff;
    pen.look = CellLook{};
    pen.lookKnown = true;
    // Most terminals' sgr0 leaves the line-drawing set too; where it does not say so, who knows.
    if (terminal().lineDrawingOff.empty() ||
        terminal().attributesOff.find(terminal().lineDrawingOff) != std::string::npos) {
        pen.lineDrawing = Toggle::Off;
    } else if (pen.lineDrawing == Toggle::On) {
        pen.lineDrawing = Toggle::Unknown;
    }
}

// Sends only what differs. A blank needs only its background (and reverse);
// attributes can only be turned off all at once, and colours with them.
void Stroke::setLook(const CellLook& want, bool blank) {
    Painter::Pen& pen = state.pen;
    CellLook& now = pen.look;
    if (pen.lookKnown) {
        if (blank ? now.background == want.background && now.reverse == want.reverse : now == want) return;
    }
    bool dropAttribute =
        (!blank && ((now.bold && !want.bold) || (now.blink && !want.blink))) || (now.reverse && !want.reverse);
    if (!pen.lookKnown || dropAttribute) attributesOff();
    const TerminalDescription& t = terminal();
    if (!blank && want.bold && !now.bold) out += t.bold;
    if (!blank && want.blink && !now.blink) out += t.blink;
    if (want.reverse && !now.reverse) out += t.reverse;
    if (!blank && want.foreground != now.foreground && want.foreground != DefaultColour) {
        out += painter.filled(t.setForeground, want.foreground);
    }
    if (want.background != now.background && want.background != DefaultColour) {
        out += painter.filled(t.setBackground, want.background);
    }
    if (blank) {
        now.background = want.background;
        now.reverse = want.reverse;
    } else {
        now = want;
    }
}

void Stroke::setLineDrawing(Toggle wanted) {
    Painter::Pen& pen = state.pen;
    if (pen.lineDrawing == wanted) return;
    out += wanted == Toggle::On ? terminal().lineDrawingOn : terminal().lineDrawingOff;
    pen.lineDrawing = wanted;
}

void Stroke::put(int row, int column) {
    const TerminalDescription& t = terminal();
    // Where writing the last cell of the terminal would scroll it, it stays as it is.
    bool lastCell = row == painter.terminalRows && column == painter.terminalColumns;
    if (lastCell && t.autoMargin && !t.eatsNewline) return;
    const Cell& cell = target().cell(row, column);
    CellLook look = painter.lookOf(cell);
    const Glyph& g = glyph(cell.byte);
    moveTo(row, column);
    setLook(look, g.blank());
    if (!g.blank()) setLineDrawing(g.lineDrawing ? Toggle::On : Toggle::Off);
    out += g.text();
    Painter::Pen& pen = state.pen;
    state.at(row, column) = painter.appearanceOf(cell);
    if (column < painter.terminalColumns) {
        ++pen.column;
    } else if (t.autoMargin && t.eatsNewline) {
        pen.waitingToWrap = true;
    } else if (t.autoMargin) {
        pen.row = pen.column = 0;  // Wrapped at once: where to, depends on the region.
    }
}

void Stroke::putDifferences(int row, int fromColumn, int toColumn) {
    for (int column = fromColumn; column <= toColumn; ++column) {
        if (!sameOnScreen(row, column)) put(row, column);
    }
}

void Stroke::eraseFrom(int row, int column) {
    moveTo(row, column);
    setLook(painter.lookOf(target().cell(row, Columns)), true);
    out += terminal().clearToEndOfLine;
    Appearance erased = erasedCell();
    for (int x = column; x <= Columns; ++x) state.at(row, x) = erased;
}

// The first column of the blanks that end the row, all in one background
// that erasing can give; 0 when the row does not end so.
int Stroke::erasableTail(int row) const {
    if (terminal().clearToEndOfLine.empty()) return 0;
    CellLook lastLook = painter.lookOf(target().cell(row, Columns));
    if (!glyph(target().cell(row, Columns).byte).blank() || !erasable(lastLook)) return 0;
    int tail = Columns;
    while (tail > 1) {
        CellLook look = painter.lookOf(target().cell(row, tail - 1));
        if (!glyph(target().cell(row, tail - 1).byte).blank() || look.background != lastLook.background || look.reverse)
            break;
        --tail;
    }
    return tail;
}

// Draws the row's differing cells one by one, or those before its blank tail
// and then erases the tail, whichever is shorter.
void Stroke::paintRow(int row) {
    int tail = erasableTail(row);
    bool tailDiffers = false;
    for (int column = std::max(tail, 1); tail != 0 && column <= Columns && !tailDiffers; ++column) {
        tailDiffers = !sameOnScreen(row, column);
    }
    if (!tailDiffers) return putDifferences(row, 1, Columns);

    std::size_t start = out.size();
    Painter::Pen penBefore = state.pen;
    auto rowStart = state.cells.begin() + (row - 1) * Columns;
    std::array<Appearance, Columns> rowBefore;
    std::copy(rowStart, rowStart + Columns, rowBefore.begin());

    putDifferences(row, 1, Columns);
    std::string cellByCell = out.substr(start);
    Painter::Pen penCellByCell = state.pen;
    std::array<Appearance, Columns> rowCellByCell;
    std::copy(rowStart, rowStart + Columns, rowCellByCell.begin());

    out.resize(start);
    state.pen = penBefore;
    std::copy(rowBefore.begin(), rowBefore.end(), rowStart);
    putDifferences(row, 1, tail - 1);
    eraseFrom(row, tail);
    if (out.size() - start <= cellByCell.size()) return;

    out.resize(start);
    out += cellByCell;
    state.pen = penCellByCell;
    std::copy(rowCellByCell.begin(), rowCellByCell.end(), rowStart);
}

void Stroke::paintAll(const std::array<bool, Rows + 1>& rowsInPlace) {
    knowRegion();
    for (int row = 1; row <= Rows; ++row) {
        if (!rowsInPlace[row]) paintRow(row);
    }
    moveTo(target().screen->cursorRow(), target().screen->cursorColumn());
}

void Stroke::clearScreen(const CellLook& blank) {
    knowRegion();
    if (erasable(blank)) setLook(blank, true);
    if (!state.pen.lookKnown) attributesOff();
    out += terminal().clearScreen;
    state.cells.fill(erasedCell());
    state.pen.row = state.pen.column = 1;
    state.pen.waitingToWrap = false;
}

// Scrolls rows top to bottom up by `shift` rows (down where negative), so
// that the rows which only moved need not be sent again.
void Stroke::scroll(int top, int bottom, int shift) {
    ensureRegion(top, bottom);
    int incoming = shift > 0 ? bottom - shift + 1 : top;
    CellLook blank = painter.lookOf(target().cell(incoming, Columns));
    if (glyph(target().cell(incoming, Columns).byte).blank() && erasable(blank)) setLook(blank, true);
    if (!state.pen.lookKnown) attributesOff();
    int steps = shift > 0 ? shift : -shift;
    moveToRow(shift > 0 ? bottom : top);
    out += repeated(shift > 0 ? terminal().scrollForward : terminal().scrollReverse, steps);
    auto rowAt = [this](int row) { return state.cells.begin() + (row - 1) * Columns; };
    Appearance erased = erasedCell();
    if (shift > 0) {
        std::copy(rowAt(top + shift), rowAt(bottom + 1), rowAt(top));
        std::fill(rowAt(bottom - shift + 1), rowAt(bottom + 1), erased);
    } else {
        std::copy_backward(rowAt(top), rowAt(bottom + 1 - steps), rowAt(bottom + 1));
        std::fill(rowAt(top), rowAt(top + steps), erased);
    }
}

Painter::Painter(const TerminalDescription& terminal, const GlyphTable& glyphs, ColourSupport colours)
    : terminal(terminal), glyphs(glyphs), colours(colours) {
    for (int byte = 0; byte < 256; ++byte) blankBytes[byte] = glyphs[static_cast<std::uint8_t>(byte)].blank();
    for (int index = 0; index < 256; ++index) {
        Cell cell{' ', static_cast<std::uint8_t>(index & 15), static_cast<std::uint8_t>((index >> 4) & 7),
                  (index & 128) != 0};
        looksByColours[index] = cellLook(cell, colours);
        blankByColours[index] = appearanceOf(' ', looksByColours[index]);
        glyphByColours[index] = appearanceOf(0, looksByColours[index], false);
    }
}

void Painter::setTerminalSize(int rows, int columns) {
    if (rows == terminalRows && columns == terminalColumns) return;
    terminalRows = rows;
    terminalColumns = columns;
    forget();
}

void Painter::forget() {
    shown = Shown{};
    shownRowKeys.fill(Unknown);
    showingTooSmall = false;
}

void Painter::forgetScreen() {
    Pen pen = shown.pen;
    forget();
    shown.pen.regionTop = pen.regionTop;
    shown.pen.regionBottom = pen.regionBottom;
}

const std::string& Painter::filled(const std::string& pattern, int first, int second) const {
    auto key = reinterpret_cast<std::uintptr_t>(&pattern) * 0x9E3779B97F4A7C15ull +
               static_cast<std::uintptr_t>(first) * 0xC2B2AE3D27D4EB4Full + static_cast<std::uintptr_t>(second);
    std::size_t slot = (key ^ (key >> 29)) % filledSequences.size();
    FilledSequence& sequence = filledSequences[slot];
    if (sequence.pattern != &pattern || sequence.first != first || sequence.second != second) {
        sequence = {&pattern, first, second, expandSequence(pattern, first, second)};
    }
    return sequence.bytes;
}

std::string Painter::wholeScreenRegion() const { return expandSequence(terminal.scrollRegion, 0, terminalRows - 1); }

Painter::Appearance Painter::appearanceOf(std::uint8_t byte, const CellLook& look) const {
    return appearanceOf(byte, look, glyphs[byte].blank());
}

Painter::Appearance Painter::appearanceOf(std::uint8_t byte, const CellLook& look, bool blank) {
    auto colour = [](std::int8_t c) { return Appearance{static_cast<std::uint8_t>(c)}; };
    Appearance attributes = Appearance{look.bold} << 2 | Appearance{look.blink} << 3 | Appearance{look.reverse} << 4;
    if (blank) return 1 | Appearance{look.reverse} << 4 | colour(look.background) << 24;
    return 2 | attributes | Appearance{byte} << 8 | colour(look.foreground) << 16 | colour(look.background) << 24;
}

// Appearance, bit by bit: 0-1 blank (1) or glyph (2), 2 bold, 3 blink,
// 4 reverse, 8-15 the byte, 16-23 the foreground, 24-31 the background.
CellLook Painter::lookIn(Appearance appearance) {
    auto colour = [appearance](int shift) {
        return static_cast<std::int8_t>(static_cast<std::uint8_t>(appearance >> shift));
    };
    auto bit = [appearance](int shift) { return ((appearance >> shift) & 1) != 0; };
    if (blankIn(appearance)) return CellLook{DefaultColour, colour(24), false, false, bit(4)};
    return CellLook{colour(16), colour(24), bit(2), bit(3), bit(4)};
}

Painter::Appearance Painter::appearanceOf(const Cell& cell) const {
    int colours = colourIndex(cell);
    return blankBytes[cell.byte] ? blankByColours[colours] : glyphByColours[colours] | Appearance{cell.byte} << 8;
}

CellLook Painter::lookOf(const Cell& cell) const { return looksByColours[colourIndex(cell)]; }

// Row keys of the screen model: a hash of the cells as they are. Rows with the
// same key look the same (the converse need not hold; it costs only bytes).
void Painter::prepareTarget(const ScreenModel& screen) {
    target.screen = &screen;
    static_assert(sizeof(Cell) * Columns % sizeof(std::uint64_t) == 0);
    for (int row = 1; row <= Rows; ++row) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&screen.cell(1, row));
        std::uint64_t hash = 14695981039346656037ull;
        for (std::size_t at = 0; at < sizeof(Cell) * Columns; at += sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            hash = mix(hash, word);
        }
        target.rowKeys[row] = hash == Unknown ? 1 : hash;
    }
}

void Painter::paint(const ScreenModel& screen, unsigned bells, std::string& out) {
    if (terminalRows < Rows || terminalColumns < Columns) {
        paintTooSmall(out);
    } else {
        paintFrame(screen, out);
    }
    if (bells > 0) out += terminal.ringBell;
}

void Painter::paintTooSmall(std::string& out) {
    if (showingTooSmall) return;
    forget();
    showingTooSmall = true;
    std::string message = "Velor needs 80 columns and 25 rows; it has " + std::to_string(terminalColumns) + " x " +
                          std::to_string(terminalRows) + ".";
    int width = std::min<int>(terminalColumns, static_cast<int>(message.size()));
    out += terminal.attributesOff;
    out += terminal.clearScreen;
    out += expandSequence(terminal.cursorAddress, terminalRows / 2, (terminalColumns - width) / 2);
    out.append(message, 0, static_cast<std::size_t>(width));
}

// Guesses the cost of painting the frame as the terminal stands, after the
// scroll that keeps the most rows, and on a cleared screen; paints those
// that might be shortest and sends the shortest.
void Painter::paintFrame(const ScreenModel& screen, std::string& out) {
    prepareTarget(screen);
    const std::array<std::uint64_t, Rows + 1>& shownKeys = shownRowKeys;
    auto same = [&](int shownRow, int row) {
        return shownKeys[shownRow] != Unknown && shownKeys[shownRow] == target.rowKeys[row];
    };
    // A cell to send, and a move for each run of them.
    auto differences = [&](int row, auto appearanceAt) {
        int cost = 0;
        bool inRun = false;
        for (int column = 1; column <= Columns; ++column) {
            bool differs = appearanceAt(column) != appearanceOf(target.cell(row, column));
            cost += differs + (differs && !inRun ? MoveCost : 0);
            inRun = differs;
        }
        return cost;
    };
    auto rowCost = [&](int row, int shownRow) {
        if (same(shownRow, row)) return 0;
        return differences(row, [&](int column) { return shown.at(shownRow, column); });
    };
    // What a row that scrolls in, or a cleared screen, shows: blanks in the
    // background erasing gives.
    auto erasedWith = [&](const CellLook& blank) {
        return appearanceOf(' ', terminal.backColourErase ? CellLook{DefaultColour, blank.background} : CellLook{});
    };

    std::vector<Plan> plans;
    // The scroll: rows that keep their place at top and bottom bound the region.
    bool canScroll =
        !terminal.scrollRegion.empty() && !terminal.scrollForward.empty() && !terminal.scrollReverse.empty();
    int bottom = Rows;
    while (bottom >= 1 && same(bottom, bottom)) --bottom;
    int top = 1;
    while (top <= bottom && same(top, top)) ++top;
    if (canScroll && bottom - top >= 2) {
        int bestShift = 0;
        int bestKept = 0;
        for (int row = top; row <= bottom; ++row) bestKept += same(row, row);
        // Shifts from the smallest on: a shift of s keeps at most all rows
        // but s, so once one keeps that many, no larger shift can do better.
        int rows = bottom - top + 1;
        for (int distance = 1; distance < rows && bestKept < rows - distance; ++distance) {
            for (int shift : {distance, -distance}) {
                int kept = 0;
                for (int row = std::max(top, top - shift); row <= std::min(bottom, bottom - shift); ++row) {
                    kept += same(row + shift, row);
                }
                if (kept > bestKept) {
                    bestKept = kept;
                    bestShift = shift;
                }
            }
        }
        if (bestShift != 0) {
            int cost = ScrollCost;
            for (int row = 1; row <= Rows; ++row) {
                int from = row + bestShift;
                if (row < top || row > bottom) {
                    cost += rowCost(row, row);
                } else if (from >= top && from <= bottom) {
                    cost += rowCost(row, from);
                } else {
                    cost += differences(row, [&](int) { return erasedWith(lookOf(target.cell(row, Columns))); });
                }
            }
            Plan plan{Plan::Scroll, cost, top, bottom, bestShift};
            for (int row = 1; row <= Rows; ++row) {
                int from = row >= top && row <= bottom ? row + bestShift : row;
                plan.rowsInPlace[row] =
                    from >= 1 && from <= Rows && (from == row || (from >= top && from <= bottom)) && same(from, row);
            }
            plans.push_back(plan);
            // A scroll that keeps most of the rows beats any other way.
            if (2 * bestKept >= bottom - top + 1) return paintPlan(plans.back(), out);
        }
    }

    // With nothing known on the screen, clearing it is surely shorter.
    bool anythingKnown = std::any_of(shown.cells.begin(), shown.cells.end(), [](Appearance a) { return a != Unknown; });
    if (anythingKnown) {
        int asItStands = 0;
        for (int row = 1; row <= Rows; ++row) asItStands += rowCost(row, row);
        Plan asIs{Plan::AsItStands, asItStands};
        for (int row = 1; row <= Rows; ++row) asIs.rowsInPlace[row] = same(row, row);
        plans.push_back(asIs);
    }

    // The clear, in the background most of the screen's blanks have.
    std::array<int, 8> blanksByBackground{};
    for (int row = 1; row <= Rows; ++row) {
        for (int column = 1; column <= Columns; ++column) {
            if (glyphs[target.cell(row, column).byte].blank())
                ++blanksByBackground[target.cell(row, column).background];
        }
    }
    int commonBackground = static_cast<int>(std::max_element(blanksByBackground.begin(), blanksByBackground.end()) -
                                            blanksByBackground.begin());
    Plan clear{Plan::Clear, ClearCost, 0, 0, 0, commonBackground};
    if (plans.empty()) return paintPlan(clear, out);
    Appearance erased = erasedWith(looksByColours[commonBackground << 4]);
    for (int row = 1; row <= Rows; ++row) clear.cost += differences(row, [erased](int) { return erased; });
    plans.push_back(clear);

    int cheapest = std::min_element(plans.begin(), plans.end(), [](const Plan& a, const Plan& b) {
                       return a.cost < b.cost;
                   })->cost;
    std::erase_if(plans, [cheapest](const Plan& plan) { return plan.cost > cheapest + cheapest / 5 + ScrollCost; });
    if (plans.size() == 1) return paintPlan(plans.front(), out);

    // Too close to call: each is painted on a copy, and the shortest kept.
    std::string bestBytes;
    std::unique_ptr<Shown> bestState;
    for (const Plan& plan : plans) {
        auto trial = std::make_unique<Shown>(shown);
        Stroke stroke(*this, *trial);
        runPlan(stroke, plan);
        if (!bestState || stroke.out.size() < bestBytes.size()) {
            bestBytes = std::move(stroke.out);
            bestState = std::move(trial);
        }
    }
    out += bestBytes;
    shown = *bestState;
    shownRowKeys = target.rowKeys;
}

void Painter::runPlan(Stroke& stroke, const Plan& plan) const {
    if (plan.kind == Plan::Scroll) stroke.scroll(plan.top, plan.bottom, plan.shift);
    if (plan.kind == Plan::Clear) stroke.clearScreen(looksByColours[plan.background << 4]);
    stroke.paintAll(plan.rowsInPlace);
}

void Painter::paintPlan(const Plan& plan, std::string& out) {
    Stroke stroke(*this, shown);
    runPlan(stroke, plan);
    out += stroke.out;
    shownRowKeys = target.rowKeys;
}

void Painter::restoreNormal(std::string& out) {
    Pen& pen = shown.pen;
    if (!terminal.scrollRegion.empty() && (pen.regionTop != 1 || pen.regionBottom != terminalRows)) {
        out += wholeScreenRegion();
        pen.regionTop = 1;
        pen.regionBottom = terminalRows;
        pen.row = pen.column = 0;
    }
    out += terminal.attributesOff;
    if (colours != ColourSupport::None) out += terminal.originalColours;
    if (pen.lineDrawing != Toggle::Off && terminal.attributesOff.find(terminal.lineDrawingOff) == std::string::npos) {
        out += terminal.lineDrawingOff;
    }
    pen.look = CellLook{};
    pen.lookKnown = true;
    pen.lineDrawing = Toggle::Off;
}
