#include "console/Painter.hpp"

#include <algorithm>
#include <map>
#include <optional>

namespace {

using ShownCell = Painter::ShownCell;
using Toggle = Painter::Toggle;
constexpr int Rows = Painter::Rows;
constexpr int Columns = Painter::Columns;

// How far a move may go one step at a time before a parameterised move is
// surely shorter.
constexpr int MaxSteps = 4;

std::string repeated(const std::string& step, int times) {
    std::string steps;
    for (int i = 0; i < times; ++i) steps += step;
    return steps;
}

}  // namespace

// One attempt at a frame, on a copy of what the terminal shows. The painter
// tries a few and keeps the shortest.
class Stroke {
public:
    Stroke(const Painter& painter, const Painter::Shown& shown) : state(shown), painter(painter) {}

    struct ScrollPlan {
        int top;
        int bottom;
        int shift;
    };
    /// The scroll that leaves the most rows in place, if any leaves more
    /// than no scroll does.
    std::optional<ScrollPlan> bestScroll(const ScreenModel& screen) const;

    void paintAll(const ScreenModel& screen);
    void clearScreen(const ScreenModel& screen);
    void scroll(int top, int bottom, int shift, const ScreenModel& screen);

    std::string out;
    Painter::Shown state;

private:
    const TerminalDescription& terminal() const { return painter.terminal; }
    const Glyph& glyph(std::uint8_t byte) const { return painter.glyphs[byte]; }
    CellLook lookOf(const Cell& cell) const { return cellLook(cell, painter.colours); }
    bool sameOnScreen(const ShownCell& shown, const Cell& target) const;
    std::uint64_t shownRowKey(int row) const;
    std::uint64_t targetRowKey(int row, const ScreenModel& screen) const;
    bool erasable(const CellLook& look) const;
    ShownCell erasedCell() const;

    void ensureRegion(int top, int bottom);
    void knowRegion();
    void moveTo(int row, int column);
    std::string shortestMove(int row, int column) const;
    std::string verticalMove(int row) const;
    std::string horizontalMove(int fromColumn, int column) const;
    bool canStepDown(int from, int steps) const;
    bool canStepUp(int from, int steps) const;
    bool rewriteGap(int row, int column, std::size_t moveLength);
    void setLook(const CellLook& want, bool blank);
    void attributesOff();
    void setLineDrawing(Toggle wanted);
    void put(int row, int column, const Cell& cell);
    void putDifferences(int row, int fromColumn, int toColumn, const ScreenModel& screen);
    void eraseFrom(int row, int column, const Cell& blank);
    int erasableTail(int row, const ScreenModel& screen) const;
    void paintRow(int row, const ScreenModel& screen);

    const Painter& painter;
};

namespace {

// Row keys: a hash of how each cell shows, a blank by its background alone.
constexpr std::uint64_t HashStart = 14695981039346656037ull;
constexpr std::uint64_t UnknownRow = 0;

std::uint64_t mix(std::uint64_t hash, std::uint64_t value) { return (hash ^ value) * 1099511628211ull; }

std::uint64_t cellKey(std::uint8_t byte, const CellLook& look, bool blank) {
    auto colour = [](std::int8_t c) { return static_cast<std::uint64_t>(static_cast<std::uint8_t>(c)); };
    if (blank) return 1 | colour(look.background) << 8 | std::uint64_t{look.reverse} << 16;
    return 2 | std::uint64_t{byte} << 8 | colour(look.foreground) << 16 | colour(look.background) << 24 |
           std::uint64_t{look.bold} << 32 | std::uint64_t{look.blink} << 33 | std::uint64_t{look.reverse} << 34;
}

}  // namespace

std::uint64_t Stroke::shownRowKey(int row) const {
    std::uint64_t hash = HashStart;
    for (int column = 1; column <= Columns; ++column) {
        const ShownCell& cell = state.at(row, column);
        if (!cell.known) return UnknownRow;
        hash = mix(hash, cellKey(cell.byte, cell.look, glyph(cell.byte).blank()));
    }
    return hash;
}

std::uint64_t Stroke::targetRowKey(int row, const ScreenModel& screen) const {
    std::uint64_t hash = HashStart;
    for (int column = 1; column <= Columns; ++column) {
        const Cell& cell = screen.cell(column, row);
        hash = mix(hash, cellKey(cell.byte, lookOf(cell), glyph(cell.byte).blank()));
    }
    return hash;
}

// A wrong guess costs only bytes: the cells are compared one by one after it.
std::optional<Stroke::ScrollPlan> Stroke::bestScroll(const ScreenModel& screen) const {
    const TerminalDescription& t = terminal();
    if (t.scrollRegion.empty() || t.scrollForward.empty() || t.scrollReverse.empty()) return std::nullopt;
    std::array<std::uint64_t, Rows + 1> shownKeys{};
    std::array<std::uint64_t, Rows + 1> targetKeys{};
    for (int row = 1; row <= Rows; ++row) {
        shownKeys[row] = shownRowKey(row);
        targetKeys[row] = targetRowKey(row, screen);
    }
    auto same = [&](int shownRow, int row) { return shownKeys[shownRow] != UnknownRow && shownKeys[shownRow] == targetKeys[row]; };
    int bottom = Rows;
    while (bottom >= 1 && same(bottom, bottom)) --bottom;
    int top = 1;
    while (top <= bottom && same(top, top)) ++top;
    if (bottom - top < 2) return std::nullopt;
    auto matches = [&](int shift) {
        int count = 0;
        for (int row = top; row <= bottom; ++row) {
            int from = row + shift;
            if (from >= top && from <= bottom && same(from, row)) ++count;
        }
        return count;
    };
    ScrollPlan best{top, bottom, 0};
    int bestMatches = matches(0);
    for (int shift = -(bottom - top); shift <= bottom - top; ++shift) {
        if (shift == 0) continue;
        int count = matches(shift);
        if (count > bestMatches) {
            bestMatches = count;
            best.shift = shift;
        }
    }
    if (best.shift == 0) return std::nullopt;
    return best;
}

bool Stroke::sameOnScreen(const ShownCell& shown, const Cell& target) const {
    if (!shown.known) return false;
    CellLook look = lookOf(target);
    // A blank shows its background and nothing else.
    if (glyph(target.byte).blank() && glyph(shown.byte).blank()) {
        return shown.look.background == look.background && shown.look.reverse == look.reverse;
    }
    return shown.byte == target.byte && shown.look == look;
}

// Erasing fills with the current background only where the terminal says so
// (bce); elsewhere with its own default, which need not be black.
bool Stroke::erasable(const CellLook& look) const {
    return !look.reverse && (terminal().backColourErase || look.background == DefaultColour);
}

ShownCell Stroke::erasedCell() const {
    ShownCell cell;
    cell.known = true;
    if (terminal().backColourErase && state.pen.lookKnown) cell.look.background = state.pen.look.background;
    return cell;
}

void Stroke::ensureRegion(int top, int bottom) {
    Painter::Pen& pen = state.pen;
    if (pen.regionTop == top && pen.regionBottom == bottom) return;
    out += expandSequence(terminal().scrollRegion, top - 1, bottom - 1);
    pen.regionTop = top;
    pen.regionBottom = bottom;
    pen.row = pen.column = 0;  // Setting the region homes the cursor on most terminals.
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
    std::string best = steps == 0 ? std::string{} : expandSequence(terminal().rowAddress, row - 1);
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
    std::string best = expandSequence(t.columnAddress, column - 1);
    auto consider = [&best](std::string candidate) {
        if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) best = std::move(candidate);
    };
    auto rightBy = [&t](int count) { return expandSequence(t.cursorRight, count); };
    if (column > fromColumn) consider(rightBy(column - fromColumn));
    if (column < fromColumn && fromColumn - column <= MaxSteps) consider(repeated(t.cursorLeft, fromColumn - column));
    if (!t.carriageReturn.empty()) consider(column == 1 ? t.carriageReturn : t.carriageReturn + rightBy(column - 1));
    return best;
}

std::string Stroke::shortestMove(int row, int column) const {
    const Painter::Pen& pen = state.pen;
    std::string best = painter.cursorAddress(row, column);
    if (row == 1 && column == 1 && !terminal().cursorHome.empty() && terminal().cursorHome.size() < best.size()) {
        best = terminal().cursorHome;
    }
    if (pen.row == 0 || pen.column == 0) return best;
    std::string vertical = verticalMove(row);
    if (row != pen.row && vertical.empty()) return best;
    std::string horizontal = horizontalMove(pen.column, column);
    if (column != pen.column && horizontal.empty()) return best;
    std::string relative = vertical + horizontal;
    return relative.size() < best.size() ? relative : best;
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
}

// On the same row, writing the few cells between the cursor and its target
// again, as they are, can be shorter than any move.
bool Stroke::rewriteGap(int row, int column, std::size_t moveLength) {
    const Painter::Pen& pen = state.pen;
    if (pen.row != row || pen.column == 0 || column <= pen.column || !pen.lookKnown) return false;
    std::string gap;
    for (int x = pen.column; x < column; ++x) {
        const ShownCell& cell = state.at(row, x);
        const Glyph& g = glyph(cell.byte);
        if (!cell.known) return false;
        bool lookFits = g.blank() ? cell.look.background == pen.look.background && cell.look.reverse == pen.look.reverse
                                  : cell.look == pen.look;
        bool setFits = g.blank() || (g.lineDrawing ? pen.lineDrawing == Toggle::On : pen.lineDrawing == Toggle::Off);
        if (!lookFits || !setFits) return false;
        gap += g.text();
        if (gap.size() >= moveLength) return false;
    }
    out += gap;
    state.pen.column = column;
    return true;
}

void Stroke::attributesOff() {
    Painter::Pen& pen = state.pen;
    out += terminal().attributesOff;
    pen.look = CellLook{};
    pen.lookKnown = true;
    // Most terminals' sgr0 leaves the line-drawing set too; where it does not say so, who knows.
    if (terminal().lineDrawingOff.empty() || terminal().attributesOff.find(terminal().lineDrawingOff) != std::string::npos) {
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
    bool dropAttribute = (!blank && ((now.bold && !want.bold) || (now.blink && !want.blink))) || (now.reverse && !want.reverse);
    if (!pen.lookKnown || dropAttribute) attributesOff();
    const TerminalDescription& t = terminal();
    if (!blank && want.bold && !now.bold) out += t.bold;
    if (!blank && want.blink && !now.blink) out += t.blink;
    if (want.reverse && !now.reverse) out += t.reverse;
    if (!blank && want.foreground != now.foreground && want.foreground != DefaultColour) {
        out += expandSequence(t.setForeground, want.foreground);
    }
    if (want.background != now.background && want.background != DefaultColour) {
        out += expandSequence(t.setBackground, want.background);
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

void Stroke::put(int row, int column, const Cell& cell) {
    // Where writing the last cell of the terminal would scroll it, it stays as it is.
    bool lastCell = row == painter.terminalRows && column == painter.terminalColumns;
    if (lastCell && terminal().autoMargin && !terminal().eatsNewline) return;
    const Glyph& g = glyph(cell.byte);
    CellLook look = lookOf(cell);
    moveTo(row, column);
    setLook(look, g.blank());
    if (!g.blank()) setLineDrawing(g.lineDrawing ? Toggle::On : Toggle::Off);
    out += g.text();
    ShownCell& shown = state.at(row, column);
    shown = ShownCell{cell.byte, g.blank() ? state.pen.look : look, true};
    Painter::Pen& pen = state.pen;
    // In the last column the cursor waits to wrap, or has wrapped: not known.
    if (column == painter.terminalColumns) {
        pen.row = pen.column = 0;
    } else {
        ++pen.column;
    }
}

void Stroke::putDifferences(int row, int fromColumn, int toColumn, const ScreenModel& screen) {
    for (int column = fromColumn; column <= toColumn; ++column) {
        const Cell& cell = screen.cell(column, row);
        if (!sameOnScreen(state.at(row, column), cell)) put(row, column, cell);
    }
}

void Stroke::eraseFrom(int row, int column, const Cell& blank) {
    moveTo(row, column);
    setLook(lookOf(blank), true);
    out += terminal().clearToEndOfLine;
    for (int x = column; x <= Columns; ++x) state.at(row, x) = erasedCell();
}

// The first column of the blanks that end the row, all in one background
// that erasing can give; 0 when the row does not end so.
int Stroke::erasableTail(int row, const ScreenModel& screen) const {
    if (terminal().clearToEndOfLine.empty()) return 0;
    const Cell& last = screen.cell(Columns, row);
    CellLook lastLook = lookOf(last);
    if (!glyph(last.byte).blank() || !erasable(lastLook)) return 0;
    int tail = Columns;
    while (tail > 1) {
        const Cell& before = screen.cell(tail - 1, row);
        CellLook look = lookOf(before);
        if (!glyph(before.byte).blank() || look.background != lastLook.background || look.reverse) break;
        --tail;
    }
    return tail;
}

// Draws the row's differing cells one by one, or those before its blank tail
// and then erases the tail, whichever is shorter.
void Stroke::paintRow(int row, const ScreenModel& screen) {
    int tail = erasableTail(row, screen);
    bool tailDiffers = false;
    for (int column = std::max(tail, 1); tail != 0 && column <= Columns && !tailDiffers; ++column) {
        tailDiffers = !sameOnScreen(state.at(row, column), screen.cell(column, row));
    }
    if (!tailDiffers) return putDifferences(row, 1, Columns, screen);

    std::size_t start = out.size();
    Painter::Pen penBefore = state.pen;
    auto rowStart = state.cells.begin() + (row - 1) * Columns;
    std::array<ShownCell, Columns> rowBefore;
    std::copy(rowStart, rowStart + Columns, rowBefore.begin());

    putDifferences(row, 1, Columns, screen);
    std::string cellByCell = out.substr(start);
    Painter::Pen penCellByCell = state.pen;
    std::array<ShownCell, Columns> rowCellByCell;
    std::copy(rowStart, rowStart + Columns, rowCellByCell.begin());

    out.resize(start);
    state.pen = penBefore;
    std::copy(rowBefore.begin(), rowBefore.end(), rowStart);
    putDifferences(row, 1, tail - 1, screen);
    eraseFrom(row, tail, screen.cell(Columns, row));
    if (out.size() - start <= cellByCell.size()) return;

    out.resize(start);
    out += cellByCell;
    state.pen = penCellByCell;
    std::copy(rowCellByCell.begin(), rowCellByCell.end(), rowStart);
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

void Stroke::paintAll(const ScreenModel& screen) {
    knowRegion();
    for (int row = 1; row <= Rows; ++row) paintRow(row, screen);
    moveTo(screen.cursorRow(), screen.cursorColumn());
}

// Clears in the background most of the screen's blanks have.
void Stroke::clearScreen(const ScreenModel& screen) {
    knowRegion();
    std::map<int, int> blanksByLook;
    const Cell* common = nullptr;
    int most = 0;
    for (int row = 1; row <= Rows; ++row) {
        for (int column = 1; column <= Columns; ++column) {
            const Cell& cell = screen.cell(column, row);
            if (!glyph(cell.byte).blank()) continue;
            int count = ++blanksByLook[cell.background];
            if (count > most) {
                most = count;
                common = &cell;
            }
        }
    }
    if (common && erasable(lookOf(*common))) setLook(lookOf(*common), true);
    if (!state.pen.lookKnown) attributesOff();
    out += terminal().clearScreen;
    state.cells.fill(erasedCell());
    state.pen.row = state.pen.column = 1;
}

// Scrolls rows top to bottom up by `shift` rows (down where negative), so
// that the rows which only moved need not be sent again.
void Stroke::scroll(int top, int bottom, int shift, const ScreenModel& screen) {
    ensureRegion(top, bottom);
    int incoming = shift > 0 ? bottom - shift + 1 : top;
    const Cell& blank = screen.cell(Columns, incoming);
    if (glyph(blank.byte).blank() && erasable(lookOf(blank))) setLook(lookOf(blank), true);
    if (!state.pen.lookKnown) attributesOff();
    int steps = shift > 0 ? shift : -shift;
    moveTo(shift > 0 ? bottom : top, state.pen.row == 0 ? 1 : state.pen.column);
    out += repeated(shift > 0 ? terminal().scrollForward : terminal().scrollReverse, steps);
    auto rowAt = [this](int row) { return state.cells.begin() + (row - 1) * Columns; };
    if (shift > 0) {
        std::copy(rowAt(top + shift), rowAt(bottom + 1), rowAt(top));
        std::fill(rowAt(bottom - shift + 1), rowAt(bottom + 1), erasedCell());
    } else {
        std::copy_backward(rowAt(top), rowAt(bottom + 1 - steps), rowAt(bottom + 1));
        std::fill(rowAt(top), rowAt(top + steps), erasedCell());
    }
}

Painter::Painter(const TerminalDescription& terminal, const GlyphTable& glyphs, ColourSupport colours)
    : terminal(terminal), glyphs(glyphs), colours(colours) {}

void Painter::setTerminalSize(int rows, int columns) {
    if (rows == terminalRows && columns == terminalColumns) return;
    terminalRows = rows;
    terminalColumns = columns;
    forget();
}

void Painter::forget() {
    shown = Shown{};
    showingTooSmall = false;
}

void Painter::forgetScreen() {
    Pen pen = shown.pen;
    forget();
    shown.pen.regionTop = pen.regionTop;
    shown.pen.regionBottom = pen.regionBottom;
}

const std::string& Painter::cursorAddress(int row, int column) const {
    std::string& address = cursorAddresses[(row - 1) * Columns + (column - 1)];
    if (address.empty()) address = expandSequence(terminal.cursorAddress, row - 1, column - 1);
    return address;
}

std::string Painter::wholeScreenRegion() const { return expandSequence(terminal.scrollRegion, 0, terminalRows - 1); }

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

// Tries the frame as the terminal stands, after a scroll of the rows that
// moved, and on a cleared screen; sends the shortest.
void Painter::paintFrame(const ScreenModel& screen, std::string& out) {
    Stroke asItStands(*this, shown);
    asItStands.paintAll(screen);
    const Stroke* best = &asItStands;

    Stroke scrolled(*this, shown);
    if (auto plan = scrolled.bestScroll(screen)) {
        scrolled.scroll(plan->top, plan->bottom, plan->shift, screen);
        scrolled.paintAll(screen);
        if (scrolled.out.size() < best->out.size()) best = &scrolled;
    }

    Stroke cleared(*this, shown);
    cleared.clearScreen(screen);
    cleared.paintAll(screen);
    if (cleared.out.size() < best->out.size()) best = &cleared;

    out += best->out;
    shown = best->state;
}

void Painter::restoreNormal(std::string& out) {
    Pen& pen = shown.pen;
    if (!terminal.scrollRegion.empty() && (pen.regionTop != 1 || pen.regionBottom != terminalRows)) {
        out += wholeScreenRegion();
        pen.regionTop = 1;
        pen.regionBottom = terminalRows;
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
