/*
 * Turns each frame's cell grid into bytes for the terminal, keeping in `shown` what the terminal
 * is taken to show and in `shownRowKeys` the key of each shown row. paint either writes a size
 * message when the window is too small or calls paintFrame. paintFrame prepares the target,
 * guesses costs, and paints one of three things: a scroll plan that keeps most rows, the cursor
 * alone, or the cheapest of the plans, trying close ones on copies of `shown`. Each painted plan
 * ends in keepRowKeys, so the next frame compares against this one. forget and forgetScreen drop
 * what is known, so the next frame paints from nothing.
 */
#include "terminal/Painter.hpp"

#include "terminal/PaintCost.hpp"
#include "terminal/PaintPlans.hpp"
#include "terminal/Stroke.hpp"
#include "terminal/Terminfo.hpp"

#include <algorithm>
#include <memory>

namespace {

// The size assumed until setTerminalSize gives the real one.
constexpr int DefaultRows = 25;
constexpr int DefaultColumns = 80;

}  // namespace

Painter::Painter(const TerminalDescription& terminal, const GlyphTable& glyphs, ColourSupport colours)
    : terminal(terminal), glyphs(glyphs), colours(colours), appearances(glyphs, colours), context{terminal,
                                                                                                  glyphs,
                                                                                                  appearances,
                                                                                                  sequences,
                                                                                                  DefaultRows,
                                                                                                  DefaultColumns} {
    // Worked out once, from the terminal and the sequence cache, which are both set up by now.
    context.fewestBytesRight = Stroke::fewestBytesRight(terminal, sequences);
}

void Painter::setTerminalSize(int rows, int columns) {
    // An unchanged size keeps what is known; a new one forgets all of it, so the next frame is
    // painted from nothing.
    if (rows == context.terminalRows && columns == context.terminalColumns) return;
    context.terminalRows = rows;
    context.terminalColumns = columns;
    forget();
}

void Painter::forget() {
    // Keeps the area's size but knows none of its cells; keys are zeroed in place, so their length
    // stays rows + 1.
    shown.reset(shown.rows, shown.columns);
    std::fill(shownRowKeys.begin(), shownRowKeys.end(), 0);
    showingTooSmall = false;
}

void Painter::forgetScreen() {
    // Only the cells and the rest of the pen are dropped; the scroll region is carried across the
    // forget.
    Pen pen = shown.pen;
    forget();
    shown.pen.regionTop = pen.regionTop;
    shown.pen.regionBottom = pen.regionBottom;
}

std::string Painter::wholeScreenRegion() const {
    // The region's rows count from 0 here, unlike the pen's: 25 rows give 0 and 24.
    return expandSequence(terminal.scrollRegion, 0, context.terminalRows - 1);
}

[[gnu::hot]] void Painter::paint(const CellGrid& screen, unsigned bells, std::string& out) {
    if (screen.rows() > context.terminalRows || screen.columns() > context.terminalColumns) {
        paintTooSmall(screen, out);
    } else {
        paintFrame(screen, out);
    }
    // One bell sequence, however many bells were counted.
    if (bells > 0) out += terminal.ringBell;
}

void Painter::paintTooSmall(const CellGrid& screen, std::string& out) {
    // The message is written once; later frames that are still too big send nothing.
    if (showingTooSmall) return;
    // The screen is about to be cleared, so the next frame that fits must paint everything.
    forget();
    showingTooSmall = true;
    int rows = context.terminalRows;
    int columns = context.terminalColumns;
    std::string needs = std::to_string(screen.columns()) + " x " + std::to_string(screen.rows());
    std::string has = std::to_string(columns) + " x " + std::to_string(rows);
    // The longest of these that fits the window.
    std::string message = "Velor needs " + std::to_string(screen.columns()) + " columns and " +
                          std::to_string(screen.rows()) + " rows; it has " + has + ".";
    if (static_cast<int>(message.size()) > columns) message = "Velor needs " + needs + "; it has " + has;
    // With 20 columns and a 100 x 30 screen, the second form is 36 bytes, so "needs 100 x 30" (14)
    // is used.
    if (static_cast<int>(message.size()) > columns) message = "needs " + needs;
    // Where even the shortest form is too long, it is cut at the window's width.
    int width = std::min<int>(columns, static_cast<int>(message.size()));
    out += terminal.attributesOff;
    out += terminal.clearScreen;
    // Centred, with row and column counted from 0: a 40-byte message in 80 columns starts at
    // column 20.
    out += expandSequence(terminal.cursorAddress, rows / 2, (columns - width) / 2);
    out.append(message, 0, static_cast<std::size_t>(width));
}

// Guesses the cost of painting the frame as the terminal stands, after the
// scroll that keeps the most rows, and on a cleared screen; paints the one
// that is surely cheapest, or, where they are too close to call, the
// cheapest of those painted on copies.
[[gnu::hot]] void Painter::paintFrame(const CellGrid& screen, std::string& out) {
    if (screen.rows() != shown.rows || screen.columns() != shown.columns) {
        shown.reset(screen.rows(), screen.columns());
        // Rows + 1 entries, because keys count from row 1.
        shownRowKeys.assign(static_cast<std::size_t>(screen.rows()) + 1, 0);
    }
    // Must come before the guess, which reads the target's keys and appearances.
    target.prepare(screen, appearances, shownRowKeys);
    CostGuess guess(context, shown, shownRowKeys, target);

    std::vector<Plan> plans;
    bool keepsMost = false;
    if (std::optional<Plan> scroll = scrollPlan(context, guess, target, keepsMost)) {
        // A scroll that keeps most rows is painted without weighing any other plan.
        if (keepsMost) return paintPlan(*scroll, guess, out);
        plans.push_back(std::move(*scroll));
    }
    bool anythingKnown = shown.anythingKnown();
    // Nothing to paint but the cursor: no clear can cost less.
    if (anythingKnown && nothingDiffers(guess, target.rows())) return paintPlan(Plan{Plan::AsItStands}, guess, out);
    addInPlacePlans(context, guess, target, anythingKnown, plans);
    if (plans.size() == 1) return paintPlan(plans.front(), guess, out);
    paintCheapest(plans, guess, out);
}

// Paints the plans too close to call on copies of what the terminal shows,
// and keeps the shortest; a big frame, the cheapest guess only.
void Painter::paintCheapest(std::vector<Plan>& plans, const CostGuess& guess, std::string& out) {
    auto byCost = [](const Plan& a, const Plan& b) { return a.cost < b.cost; };
    auto cheapestPlan = std::min_element(plans.begin(), plans.end(), byCost);
    int cheapest = cheapestPlan->cost;
    // Past TrialLimit, painting trials costs too much, so the guess alone decides.
    if (cheapest > TrialLimit) return paintPlan(*cheapestPlan, guess, out);
    std::erase_if(plans, [cheapest](const Plan& plan) { return !tooCloseToCall(plan.cost, cheapest); });
    if (plans.size() == 1) return paintPlan(plans.front(), guess, out);

    std::string bestBytes;
    std::unique_ptr<ShownScreen> bestState;
    for (const Plan& plan : plans) {
        // Each trial paints its own copy, so every plan starts from the same state.
        auto trial = std::make_unique<ShownScreen>(shown);
        std::string bytes;
        Stroke stroke(context, target, *trial, bytes);
        runPlan(stroke, plan, guess);
        // Only a strictly shorter result wins, so a tie keeps the earlier plan.
        if (!bestState || bytes.size() < bestBytes.size()) {
            bestBytes = std::move(bytes);
            bestState = std::move(trial);
        }
    }
    out += bestBytes;
    // The winner's state becomes what the terminal shows, matching the bytes sent.
    shown = std::move(*bestState);
    keepRowKeys();
}

[[gnu::hot]] void Painter::runPlan(Stroke& stroke, const Plan& plan, const CostGuess& guess) const {
    // The scroll or clear runs first, so paintAll paints onto the screen as it then stands.
    if (plan.kind == Plan::Scroll) stroke.scroll(plan.top, plan.bottom, plan.shift);
    if (plan.kind == Plan::Clear) stroke.clearScreen(appearances.blankLook(plan.background));
    stroke.paintAll(plan, guess);
}

[[gnu::hot]] void Painter::paintPlan(const Plan& plan, const CostGuess& guess, std::string& out) {
    Stroke stroke(context, target, shown, out);
    runPlan(stroke, plan, guess);
    keepRowKeys();
}

// What the terminal now shows is the target: each row its key. The sizes
// match but after a resize, where the vectors' assignment takes over.
[[gnu::hot]] void Painter::keepRowKeys() {
    // After a resize the lengths differ and assignment resizes; otherwise the copy reuses the
    // storage.
    if (shownRowKeys.size() != target.rowKeys.size()) {
        shownRowKeys = target.rowKeys;
        return;
    }
    std::copy(target.rowKeys.begin(), target.rowKeys.end(), shownRowKeys.begin());
}

void Painter::restoreNormal(std::string& out) {
    Pen& pen = shown.pen;
    int rows = context.terminalRows;
    // Sent only where the region is not known to be the whole screen; the cursor's place is then
    // counted as unknown.
    if (!terminal.scrollRegion.empty() && (pen.regionTop != 1 || pen.regionBottom != rows)) {
        out += wholeScreenRegion();
        pen.regionTop = 1;
        pen.regionBottom = rows;
        pen.row = pen.column = 0;
    }
    out += terminal.attributesOff;
    if (colours != ColourSupport::None) out += terminal.originalColours;
    // Skipped when line drawing is known to be off, or when attributesOff already holds the bytes
    // that turn it off.
    if (pen.lineDrawing != Toggle::Off && terminal.attributesOff.find(terminal.lineDrawingOff) == std::string::npos) {
        out += terminal.lineDrawingOff;
    }
    // The pen now holds the default look with line drawing off, so later paints need not send them
    // again.
    pen.look = CellLook{};
    pen.lookKnown = true;
    pen.lineDrawing = Toggle::Off;
}
