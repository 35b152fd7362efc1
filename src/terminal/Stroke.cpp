#include "terminal/Stroke.hpp"

#include "terminal/PaintPlans.hpp"

#include <immintrin.h>

#include <algorithm>

namespace {

// How far a move may go one step at a time before a parameterised move is
// surely shorter.
constexpr int MaxSteps = 4;

// Any cursor address takes four bytes at least (ESC, a letter, two
// coordinates): a relative move no longer than this needs no comparing.
constexpr std::size_t ShortestAddress = 4;

std::string repeated(const std::string& step, int times) {
    std::string steps;
    for (int i = 0; i < times; ++i) steps += step;
    return steps;
}

// The bits of an appearance that say its look, less its character.
constexpr Appearance LookBits = 0xffffffff;

// Whether a cell shown so needs no painting to look as wanted.
bool showsAsWanted(Appearance shown, Appearance wanted) { return shown != UnknownAppearance && shown == wanted; }

// The byte that writes `cell` again from a pen that draws glyphs as
// `penGlyph` (an appearance less its character) and blanks as `penBlank`,
// where it is ASCII or a blank in that look; 0 where it is anything else.
char byteInPen(Appearance cell, Appearance penGlyph, Appearance penBlank) {
    auto character = static_cast<char32_t>(cell >> 32);
    if ((cell & LookBits) == penGlyph && character > U' ' && character < 0x7F) return static_cast<char>(character);
    return cell == penBlank ? ' ' : 0;
}

}  // namespace

[[gnu::hot]] bool Stroke::blankInTarget(int row, int column) const {
    const Cell& cell = target.cell(row, column);
    return context.glyphs.blank(cell.character) && !(cell.attributes & (WideEnd | Cluster));
}

// Erasing fills with the current background only where the terminal says so
// (bce); elsewhere with its own default, which need not be black.
[[gnu::hot]] bool Stroke::erasable(const CellLook& look) const {
    return !look.reverse && (terminal().backColourErase || look.background == DefaultColour);
}

[[gnu::hot]] Appearance Stroke::erasedCell() const {
    CellLook look;
    if (terminal().backColourErase && state.pen.lookKnown) look.background = state.pen.look.background;
    return appearanceOf(U' ', look, true);
}

// ---- Moves ----

[[gnu::hot]] void Stroke::ensureRegion(int top, int bottom) {
    Pen& pen = state.pen;
    if (pen.regionTop == top && pen.regionBottom == bottom) return;
    context.sequences.appendFilled(out, terminal().scrollRegion, top - 1, bottom - 1);
    pen.regionTop = top;
    pen.regionBottom = bottom;
    pen.row = pen.column = 0;  // Setting the region homes the cursor on most terminals.
    pen.waitingToWrap = false;
}

// Where the scroll region is not known, it is set, so that a line feed can
// move the cursor down: to the rows above the screen's last, which is the
// status row in both of Velor's views and the region a line's scroll wants.
[[gnu::hot]] void Stroke::knowRegion() {
    if (state.pen.regionTop != 0) return;
    if (terminal().scrollRegion.empty()) {
        state.pen.regionTop = 1;
        state.pen.regionBottom = context.terminalRows;
        return;
    }
    int rows = std::min(target.rows(), context.terminalRows);
    ensureRegion(1, rows > 1 ? rows - 1 : context.terminalRows);
}

// A line feed at the foot of the scroll region scrolls it, and so may a
// cursor-up at its top (screen's is a reverse index): steps stop short of both.
[[gnu::hot]] bool Stroke::canStepDown(int from, int steps) const {
    const Pen& pen = state.pen;
    if (pen.regionTop == 0 || steps > MaxSteps) return false;
    for (int row = from; row < from + steps; ++row) {
        if (row == pen.regionBottom || row >= context.terminalRows) return false;
    }
    return true;
}

[[gnu::hot]] bool Stroke::canStepUp(int from, int steps) const {
    const Pen& pen = state.pen;
    if (pen.regionTop == 0 || steps > MaxSteps) return false;
    for (int row = from; row > from - steps; --row) {
        if (row == pen.regionTop || row <= 1) return false;
    }
    return true;
}

// A move that fills in `pattern`; none where the terminal lacks it.
[[gnu::hot]] Stroke::Move Stroke::filledMove(const std::string& pattern, int first, int second) const {
    Move move;
    move.pattern = &pattern;
    move.first = first;
    move.second = second;
    move.length = context.sequences.filledLength(pattern, first, second);
    return move;
}

// `step` sent `times` times; none where the terminal lacks it.
[[gnu::hot]] Stroke::Move Stroke::steppedMove(const std::string& step, int times) {
    Move move;
    move.pattern = &step;
    move.times = times;
    move.length = step.size() * static_cast<std::size_t>(times);
    return move;
}

[[gnu::hot]] void Stroke::write(const Move& move) {
    if (move.prefix) out += *move.prefix;
    if (move.times > 0) {
        for (int i = 0; i < move.times; ++i) out += *move.pattern;
    } else if (move.pattern) {
        context.sequences.appendFilled(out, *move.pattern, move.first, move.second);
    }
}

// The shorter of two ways; a way the terminal lacks (length 0) never wins.
[[gnu::hot]] Stroke::Move Stroke::shorter(const Move& best, const Move& candidate) {
    bool better = candidate.length > 0 && (best.length == 0 || candidate.length < best.length);
    return better ? candidate : best;
}

// The shortest way to `row`, in the cursor's column; none when none is needed.
[[gnu::hot]] Stroke::Move Stroke::verticalMove(int row) const {
    const Pen& pen = state.pen;
    int steps = row - pen.row;
    if (steps == 0) return {};
    Move best = filledMove(terminal().rowAddress, row - 1);
    // From the wrap-waiting last column only absolute moves are safe everywhere.
    if (pen.waitingToWrap) return best;
    if (steps > 0 && canStepDown(pen.row, steps)) return shorter(best, steppedMove(terminal().cursorDown, steps));
    if (steps < 0 && canStepUp(pen.row, -steps)) return shorter(best, steppedMove(terminal().cursorUp, -steps));
    return best;
}

// The shortest way along a row; none when there is none (or none is needed).
[[gnu::hot]] Stroke::Move Stroke::horizontalMove(int fromColumn, int column) const {
    const TerminalDescription& t = terminal();
    if (fromColumn == column) return {};
    Move best = filledMove(t.columnAddress, column - 1);
    bool waiting = state.pen.waitingToWrap;
    if (column > fromColumn && !waiting) best = shorter(best, filledMove(t.cursorRight, column - fromColumn));
    if (column < fromColumn && fromColumn - column <= MaxSteps && !waiting) {
        best = shorter(best, steppedMove(t.cursorLeft, fromColumn - column));
    }
    if (!t.carriageReturn.empty()) {
        Move back = column == 1 ? Move{} : filledMove(t.cursorRight, column - 1);
        back.prefix = &t.carriageReturn;
        // After the carriage return, a move right that the terminal lacks leaves the cursor in column 1.
        if (column == 1 || back.length > 0) {
            back.length += t.carriageReturn.size();
            best = shorter(best, back);
        }
    }
    return best;
}

[[gnu::hot]] Stroke::Route Stroke::shortestMove(int row, int column) const {
    const Pen& pen = state.pen;
    Route relative;
    bool relativeFound = false;
    if (pen.row != 0 && pen.column != 0) {
        relative.vertical = verticalMove(row);
        relative.horizontal = horizontalMove(pen.column, column);
        relativeFound = (row == pen.row || relative.vertical.length > 0) &&
                        (column == pen.column || relative.horizontal.length > 0);
        if (relativeFound && relative.length() < ShortestAddress) return relative;
    }
    Route best;
    best.vertical = filledMove(terminal().cursorAddress, row - 1, column - 1);
    if (row == 1 && column == 1 && !terminal().cursorHome.empty() && terminal().cursorHome.size() < best.length()) {
        best.vertical = steppedMove(terminal().cursorHome, 1);
    }
    return relativeFound && relative.length() < best.length() ? relative : best;
}

std::size_t Stroke::fewestBytesRight(const TerminalDescription& t, const SequenceCache& sequences) {
    std::size_t right = sequences.filledLength(t.cursorRight, 1);
    std::size_t fewest = 0;
    auto consider = [&](std::size_t length) {
        if (length > 0 && (fewest == 0 || length < fewest)) fewest = length;
    };
    consider(right);
    consider(sequences.filledLength(t.columnAddress, 1));
    consider(sequences.filledLength(t.cursorAddress, 0, 1));
    if (right > 0 && !t.carriageReturn.empty()) consider(t.carriageReturn.size() + right);
    return fewest;
}

// Anywhere on `row`: where the cursor's column, or column 1, is nearest.
[[gnu::hot]] void Stroke::moveToRow(int row) {
    const Pen& pen = state.pen;
    if (pen.row == row) return;
    bool columnKnown = pen.row != 0 && pen.column != 0;
    if (columnKnown && shortestMove(row, pen.column).length() <= shortestMove(row, 1).length()) {
        return moveTo(row, pen.column);
    }
    moveTo(row, 1);
}

[[gnu::hot]] void Stroke::moveTo(int row, int column) {
    Pen& pen = state.pen;
    if (pen.row == row && pen.column == column) return;
    if (moveTurnsAttributesOff()) attributesOff();
    // A few cells shorter than any move are written again without weighing the moves.
    if (row == pen.row && column > pen.column && rewriteGap(row, column, context.fewestBytesRight)) return;
    Route route = shortestMove(row, column);
    if (rewriteGap(row, column, route.length())) return;
    write(route.vertical);
    write(route.horizontal);
    pen.row = row;
    pen.column = column;
    pen.waitingToWrap = false;
}

// Some terminals draw a move's path in bold or reverse unless told otherwise.
[[gnu::hot]] bool Stroke::moveTurnsAttributesOff() const {
    const Pen& pen = state.pen;
    return !terminal().moveInAttributes && pen.lookKnown && (pen.look.bold || pen.look.blink || pen.look.reverse);
}

// On the same row, writing the few cells between the cursor (or the start
// of the row, after a carriage return) and its target again, as they are,
// can be shorter than any move.
[[gnu::hot]] bool Stroke::rewriteGap(int row, int column, std::size_t moveLength) {
    const Pen& pen = state.pen;
    if (pen.row != row || pen.column == 0 || !pen.lookKnown) return false;
    bool fromHere = !pen.waitingToWrap && column > pen.column;
    if (!fromHere && terminal().carriageReturn.empty()) return false;
    // The gap goes straight after what is written, and is taken back where
    // a move is as short.
    std::size_t before = out.size();
    auto giveUp = [&] {
        out.resize(before);
        return false;
    };
    if (!fromHere) out += terminal().carriageReturn;
    const Appearance* shown = state.row(row);
    // Most cells of a gap are blanks or ASCII in the pen's look: their
    // appearance says so without taking it apart.
    Appearance penGlyph = pen.lineDrawing == Toggle::Off ? appearanceOf(0, pen.look, false) : UnknownAppearance;
    Appearance penBlank = appearanceOf(U' ', pen.look, true);
    for (int x = fromHere ? pen.column : 1; x < column; ++x) {
        Appearance cell = shown[x - 1];
        if (char byte = byteInPen(cell, penGlyph, penBlank)) {
            out.push_back(byte);
            if (out.size() - before >= moveLength) return giveUp();
            continue;
        }
        if (cell == UnknownAppearance || wideEndIn(cell) || clusterIn(cell)) return giveUp();
        Glyph g = context.glyphs[characterIn(cell)];
        CellLook look = lookIn(cell);
        bool lookFits =
            g.blank() ? look.background == pen.look.background && look.reverse == pen.look.reverse : look == pen.look;
        bool setFits = g.blank() || (g.lineDrawing ? pen.lineDrawing == Toggle::On : pen.lineDrawing == Toggle::Off);
        if (!lookFits || !setFits) return giveUp();
        out.append(g.bytes.data(), g.length);
        if (out.size() - before >= moveLength) return giveUp();
    }
    state.pen.column = column;
    state.pen.waitingToWrap = false;
    return true;
}

// ---- Looks ----

void Stroke::attributesOff() {
    Pen& pen = state.pen;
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
[[gnu::hot]] void Stroke::setLook(const CellLook& want, bool blank) {
    Pen& pen = state.pen;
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
        context.sequences.appendFilled(out, t.setForeground, want.foreground);
    }
    if (want.background != now.background && want.background != DefaultColour) {
        context.sequences.appendFilled(out, t.setBackground, want.background);
    }
    if (blank) {
        now.background = want.background;
        now.reverse = want.reverse;
    } else {
        now = want;
    }
}

[[gnu::hot]] void Stroke::setLineDrawing(Toggle wanted) {
    Pen& pen = state.pen;
    if (pen.lineDrawing == wanted) return;
    out += wanted == Toggle::On ? terminal().lineDrawingOn : terminal().lineDrawingOff;
    pen.lineDrawing = wanted;
}

// ---- Rows ----

[[gnu::hot]] void Stroke::put(int row, int column, const Appearance* wanted) {
    const TerminalDescription& t = terminal();
    // Where writing the last cell of the terminal would scroll it, it stays as it is.
    bool lastCell = row == context.terminalRows && column == context.terminalColumns;
    if (lastCell && t.autoMargin && !t.eatsNewline) return;
    const Cell& cell = target.cell(row, column);
    bool wide = (cell.attributes & WideStart) != 0 && column < target.columns();
    int width = wide ? 2 : 1;
    CellLook look = context.appearances.lookOf(cell);
    moveTo(row, column);
    if (cell.attributes & Cluster) {
        setLook(look, false);
        setLineDrawing(Toggle::Off);
        for (char32_t character : target.grid->cluster(cell.character)) out += context.glyphs[character].text();
    } else if (cell.character > U' ' && cell.character < 0x7F) {
        // Most cells: printable ASCII, itself on every terminal, and no blank.
        setLook(look, false);
        setLineDrawing(Toggle::Off);
        out.push_back(static_cast<char>(cell.character));
    } else {
        Glyph g = context.glyphs[cell.character];
        setLook(look, g.blank());
        if (!g.blank()) setLineDrawing(g.lineDrawing ? Toggle::On : Toggle::Off);
        if (g.length == 1) {
            out.push_back(g.bytes[0]);
        } else {
            out += g.text();
        }
    }
    forgetHalvesAround(row, column, width);
    for (int x = column; x < column + width; ++x) state.at(row, x) = wanted[x - 1];
    advancePen(column, width);
}

// Writing over one half of a wide character shown there makes the terminal
// blank its other half, in a look it does not say.
[[gnu::hot]] void Stroke::forgetHalvesAround(int row, int column, int width) {
    if (column > 1 && wideEndIn(state.at(row, column))) state.at(row, column - 1) = UnknownAppearance;
    int after = column + width;
    if (after <= state.columns && wideEndIn(state.at(row, after))) state.at(row, after) = UnknownAppearance;
}

[[gnu::hot]] void Stroke::advancePen(int column, int width) {
    const TerminalDescription& t = terminal();
    Pen& pen = state.pen;
    if (column + width <= context.terminalColumns) {
        pen.column = column + width;
    } else if (t.autoMargin && t.eatsNewline) {
        pen.waitingToWrap = true;
    } else if (t.autoMargin) {
        pen.row = pen.column = 0;  // Wrapped at once: where to, depends on the region.
    }
}

namespace {

// The first column from `from` to `last` whose cell does not show as
// wanted (an unknown one never does), or `last` + 1.
int firstDifferingPlain(const Appearance* shown, const Appearance* wanted, int from, int last) {
    while (from <= last && showsAsWanted(shown[from - 1], wanted[from - 1])) ++from;
    return from;
}

// Rows are looked over whole at every key, so four cells at a time where
// the processor can.
[[gnu::hot]] __attribute__((target("avx2"))) int firstDifferingAvx2(const Appearance* shown, const Appearance* wanted,
                                                                    int from, int last) {
    int column = from;
    const __m256i unknown = _mm256_setzero_si256();
    for (; column + 3 <= last; column += 4) {
        __m256i have = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shown + column - 1));
        __m256i want = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wanted + column - 1));
        __m256i good = _mm256_andnot_si256(_mm256_cmpeq_epi64(have, unknown), _mm256_cmpeq_epi64(have, want));
        auto shows = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(good)));
        if (shows != 15) return column + __builtin_ctz(~shows);
    }
    return firstDifferingPlain(shown, wanted, column, last);
}

int firstDiffering(const Appearance* shown, const Appearance* wanted, int from, int last) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? firstDifferingAvx2(shown, wanted, from, last) : firstDifferingPlain(shown, wanted, from, last);
}

}  // namespace

// A wide character's second cell goes with its first, and is looked at even
// where it lies past the columns to paint.
[[gnu::hot]] void Stroke::putDifferences(int row, int fromColumn, int toColumn, const Appearance* wanted) {
    const Cell* cells = target.grid->row(row);
    const Appearance* shown = state.row(row);
    int lastLooked = std::min(toColumn + 1, target.columns());
    for (int column = fromColumn;; ++column) {
        column = firstDiffering(shown, wanted, column, lastLooked);
        if (column > lastLooked) return;
        if (cells[column - 1].attributes & WideEnd) {
            // Its first cell shows as wanted: the character goes again, whole.
            if (column - 1 < fromColumn) continue;
            --column;
        } else if (column > toColumn) {
            return;
        }
        put(row, column, wanted);
        column = putPlainRun(row, column + 1, toColumn, wanted) - 1;
    }
}

namespace {

bool plainCharacter(Appearance appearance, const Cell& cell) {
    constexpr Appearance KindAndCluster = 3 | 32;
    char32_t character = static_cast<char32_t>(appearance >> 32);
    return (appearance & KindAndCluster) == 2 && !(cell.attributes & WideStart) && character > U' ' && character < 0x7F;
}

}  // namespace

// After a printable ASCII character, those that follow in the same look
// need only their bytes: the pen stands after it, in that look. A gap of
// blanks and ASCII already shown in that look, shorter than any move, goes
// again as it is where the run goes on after it, as a move there would
// (see rewriteGap): a line's words are one run, not one each. Returns the
// first column not written.
[[gnu::hot]] int Stroke::putPlainRun(int row, int column, int toColumn, const Appearance* wanted) {
    Pen& pen = state.pen;
    const Cell* cells = target.grid->row(row);
    Appearance* shown = state.row(row);
    if (pen.row != row || pen.column != column || pen.waitingToWrap ||
        !plainCharacter(wanted[column - 2], cells[column - 2])) {
        return column;
    }
    Appearance look = wanted[column - 2] & LookBits;
    Appearance blank = appearanceOf(U' ', pen.look, true);
    int last = std::min(toColumn, context.terminalColumns - 1);
    auto goesOn = [&](int x) {
        if (x > last) return false;
        Appearance want = wanted[x - 1];
        bool nearWideHalf = wideEndIn(shown[x - 1]) || (x < state.columns && wideEndIn(shown[x]));
        return !showsAsWanted(shown[x - 1], want) && (want & LookBits) == look && !nearWideHalf &&
               plainCharacter(want, cells[x - 1]);
    };
    auto inGap = [&](int x) {
        return x <= last && showsAsWanted(shown[x - 1], wanted[x - 1]) && byteInPen(shown[x - 1], look, blank) != 0;
    };
    bool gaps = !moveTurnsAttributesOff();
    auto longestGap = static_cast<int>(context.fewestBytesRight) - 1;
    // Each cell is written as it is found: what decides the next looks only
    // at cells not yet written. Room for the most there can be, given back
    // after.
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(std::max(0, last - column + 1)));
    char* into = out.data() + at;
    auto write = [&](int x) {
        *into++ = byteInPen(wanted[x - 1], look, blank);
        shown[x - 1] = wanted[x - 1];
    };
    // A gap is looked for where the run stops: a cell in a gap shows as
    // wanted, one that goes on does not.
    int end = column;
    while (goesOn(end)) {
        while (goesOn(end)) write(end++);
        int after = end;
        while (gaps && after - end < longestGap && inGap(after)) ++after;
        if (after == end || !goesOn(after)) break;
        while (end < after) write(end++);
    }
    out.resize(static_cast<std::size_t>(into - out.data()));
    pen.column = end;
    return end;
}

void Stroke::eraseFrom(int row, int column) {
    moveTo(row, column);
    setLook(context.appearances.lookOf(target.cell(row, target.columns())), true);
    out += terminal().clearToEndOfLine;
    if (column > 1 && wideEndIn(state.at(row, column))) state.at(row, column - 1) = UnknownAppearance;
    Appearance erased = erasedCell();
    for (int x = column; x <= target.columns(); ++x) state.at(row, x) = erased;
}

// The first column of the blanks that end the row, all in one background
// that erasing can give; 0 when the row does not end so. A blank's
// appearance is its background and whether it is reversed, so the tail is
// the cells that look as the last one does.
[[gnu::hot]] int Stroke::erasableTail(int row) const {
    int columns = target.columns();
    if (terminal().clearToEndOfLine.empty()) return 0;
    CellLook lastLook = context.appearances.lookOf(target.cell(row, columns));
    if (!blankInTarget(row, columns) || !erasable(lastLook)) return 0;
    const Appearance* cells = target.appearanceRow(row);
    Appearance last = cells[columns - 1];
    int tail = columns;
    // Mostly half a row or more: two cells at a time (SSE2, on every x86-64),
    // each equal where both its halves are.
    __m128i two = _mm_set1_epi64x(static_cast<long long>(last));
    for (; tail > 2; tail -= 2) {
        __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + tail - 3));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(before, two)) != 0xFFFF) break;
    }
    while (tail > 1 && cells[tail - 2] == last) --tail;
    return tail;
}

// Draws the row's differing cells one by one, or those before its blank tail
// and then erases the tail, whichever is shorter. The cells before the tail
// are drawn the same either way; for the tail, the bytes of each depend on
// where the pen stands, so the erase is painted first, and the cells one by
// one only where they could be shorter: each differing cell takes a byte at
// least (but the terminal's last cell, which may be left alone). A row that
// shows as it must but in some columns, with a glyph after them that its
// tail cannot reach past, has only those looked at.
[[gnu::hot]] void Stroke::paintRow(int row) {
    const PaintTarget::ChangedColumns* changed = target.changedColumns(row);
    if (changed && showsAsAtStart(row) && glyphAfter(row, changed->last)) {
        return putDifferences(row, changed->first, changed->last, target.changedAppearances(*changed));
    }
    int columns = target.columns();
    int tail = erasableTail(row);
    const Cell* cells = target.grid->row(row);
    const Appearance* wanted = target.appearanceRow(row);
    const Appearance* shown = state.row(row);
    std::size_t tailDiffering = 0;
    // Mostly the tail shows as wanted already: that is found four cells at a time.
    if (tail != 0 && firstDiffering(shown, wanted, tail, columns) > columns) tail = 0;
    for (int column = std::max(tail, 1); tail != 0 && column <= columns; ++column) {
        bool differs = !showsAsWanted(shown[column - 1], wanted[column - 1]);
        tailDiffering += differs && !(cells[column - 1].attributes & WideEnd);
    }
    if (tailDiffering == 0) return putDifferences(row, 1, columns, wanted);

    struct Snapshot {
        std::size_t outSize;
        Pen pen;
        std::vector<Appearance> cells;
    };
    Appearance* rowStart = state.row(row);
    auto take = [&] { return Snapshot{out.size(), state.pen, std::vector<Appearance>(rowStart, rowStart + columns)}; };
    auto restore = [&](const Snapshot& snapshot) {
        state.pen = snapshot.pen;
        std::copy(snapshot.cells.begin(), snapshot.cells.end(), rowStart);
    };

    putDifferences(row, 1, tail - 1, wanted);
    Snapshot before = take();
    eraseFrom(row, tail);
    std::size_t erasing = out.size() - before.outSize;
    if (tailDiffering - 1 >= erasing) return;

    std::string erased = out.substr(before.outSize);
    Snapshot afterErasing = take();
    out.resize(before.outSize);
    restore(before);
    putDifferences(row, tail, columns, wanted);
    if (out.size() - before.outSize < erasing) return;

    out.resize(before.outSize);
    out += erased;
    restore(afterErasing);
}

[[gnu::hot]] bool Stroke::showsAsAtStart(int row) const { return row < movedTop || row > movedBottom; }

[[gnu::hot]] bool Stroke::glyphAfter(int row, int column) const {
    const Cell* cells = target.grid->row(row);
    for (int after = column + 1; after <= target.columns(); ++after) {
        if (!context.appearances.blank(cells[after - 1])) return true;
    }
    return false;
}

[[gnu::hot]] void Stroke::paintAll(const Plan& plan, const CostGuess& guess) {
    knowRegion();
    for (int row = 1; row <= target.rows(); ++row) {
        if (!plan.inPlace(guess, row, target.rows())) paintRow(row);
    }
    moveTo(target.grid->cursorRow, target.grid->cursorColumn);
}

// Some terminals fill what they erase with the whole pen, reverse included,
// others with its background alone: with reverse off, both fill alike.
[[gnu::hot]] void Stroke::readyToErase() {
    if (!state.pen.lookKnown || state.pen.look.reverse) attributesOff();
}

void Stroke::clearScreen(const CellLook& blank) {
    knowRegion();
    if (erasable(blank)) setLook(blank, true);
    readyToErase();
    out += terminal().clearScreen;
    state.fill(erasedCell());
    movedTop = 1;
    movedBottom = state.rows;
    state.pen.row = state.pen.column = 1;
    state.pen.waitingToWrap = false;
}

[[gnu::hot]] void Stroke::scroll(int top, int bottom, int shift) {
    ensureRegion(top, bottom);
    int incoming = shift > 0 ? bottom - shift + 1 : top;
    int last = target.columns();
    CellLook blank = context.appearances.lookOf(target.cell(incoming, last));
    if (blankInTarget(incoming, last) && erasable(blank)) setLook(blank, true);
    readyToErase();
    int steps = shift > 0 ? shift : -shift;
    moveToRow(shift > 0 ? bottom : top);
    out += repeated(shift > 0 ? terminal().scrollForward : terminal().scrollReverse, steps);
    state.moveRows(top, bottom, shift, erasedCell());
    movedTop = top;
    movedBottom = bottom;
}
