#include "console/Console.hpp"

#include "console/BreakRequest.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

std::string runtimeErrorReport(int code, ErrorLocation where) {
    char report[64];
    std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n", code, where.segment, where.offset);
    return report;
}

// Colours alone change nothing on the screen, so they leave the terminal as it
// is: a document that cannot be read must leave it untouched.
[[gnu::hot]] void Console::setForeground(int n) { model.setForeground(n); }

[[gnu::hot]] void Console::setBackground(int n) { model.setBackground(n); }

[[gnu::hot]] void Console::moveTo(int column, int row) {
    model.moveTo(column, row);
    changedSinceShown = true;
}

void Console::clearAll() {
    model.clearAll();
    changedSinceShown = true;
}

[[gnu::hot]] void Console::clearRestOfRow() {
    model.clearRestOfRow();
    changedSinceShown = true;
}

[[gnu::hot]] void Console::write(std::string_view bytes) {
    model.putBytes(bytes);
    changedSinceShown = true;
    actOnBreak();
}

[[gnu::hot]] void Console::newLine() {
    model.putBytes("\r\n");
    changedSinceShown = true;
    actOnBreak();
}

void Console::fitScreen(int rows, int newFirstColumn) {
    rows = std::clamp(rows, SmallestWindow.rows, ScreenModel::FullRows);
    if (rows == model.rows() && newFirstColumn == firstColumn) return;
    if (rows != model.rows()) model = model.resized(rows);
    firstColumn = newFirstColumn;
    changedSinceShown = true;
}

[[gnu::hot]] CellGrid& Console::canvas() {
    WindowSize size = window();
    size.rows = std::max(size.rows, SmallestWindow.rows);
    size.columns = std::max(size.columns, SmallestWindow.columns);
    if (viewCanvas.rows() != size.rows || viewCanvas.columns() != size.columns) {
        viewCanvas = CellGrid(size.rows, size.columns);
    }
    onCanvas = true;
    changedSinceShown = true;
    return viewCanvas;
}

[[gnu::hot]] ConsoleKey Console::readKey(bool interruptIsKey) {
    constexpr ConsoleKey CtrlC{3};
    if (interruptIsKey && onlyInterruptKey()) {
        withdrawInterrupt();
        return CtrlC;
    }
    if (lastWindow.rows == 0) lastWindow = window();
    std::optional<ConsoleKey> key = keyTyped();
    if (!key) {
        showChanges();
        while (!key && !breakRequested()) {
            key = terminal.waitForKey();
            if (!key && window() != lastWindow) {
                lastWindow = window();
                changedSinceShown = true;
                key = ConsoleKey{KeyExtended, ScanResize};
            }
        }
    }
    if (interruptIsKey && onlyInterruptKey()) {
        withdrawInterrupt();
        return key.value_or(CtrlC);
    }
    actOnBreak();
    return *key;
}

[[gnu::hot]] std::optional<ConsoleKey> Console::keyTyped() {
    return breakRequested() ? std::nullopt : terminal.keyWaiting();
}

bool Console::typedWithin(int milliseconds) { return !breakRequested() && terminal.typedWithin(milliseconds); }

void Console::showNow() {
    changedSinceShown = true;
    showChanges();
}

// Break: waiting keys are dropped; on the PC screen "^C" and a line break
// are shown; status 255.
[[gnu::hot]] void Console::actOnBreak() {
    if (!breakRequested()) return;
    terminal.discardKeys();
    if (!onCanvas) {
        model.putBytes("^C\r\n");
        changedSinceShown = true;
    }
    endProgram(BreakStatus);
}

void Console::endProgram(int status) {
    if (!onCanvas) showChanges();
    terminal.handBack(!onCanvas);
    terminal.exitProcess(status & 255);
    std::abort();  // Not reached: exitProcess does not return.
}

void Console::runtimeError(int code, ErrorLocation where) {
    showChanges();
    terminal.handBack(true);
    std::string report = runtimeErrorReport(code, where);
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
    terminal.exitProcess(code);
    std::abort();  // Not reached: exitProcess does not return.
}

void Console::failWith(int status, std::string_view message) {
    showChanges();
    terminal.handBack(!onCanvas);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    terminal.exitProcess(status);
    std::abort();  // Not reached: exitProcess does not return.
}

// What the window shows: the canvas; the PC screen, or its columns from
// `firstColumn` on where the window is narrower; in a window too small, a
// blank screen of the smallest size, for the terminal to say what it needs.
[[gnu::hot]] const CellGrid& Console::screenToShow(WindowSize size) {
    if (size.rows < SmallestWindow.rows || size.columns < SmallestWindow.columns) {
        tooSmall.bells = model.cells().bells;  // None rings twice.
        return tooSmall;
    }
    if (onCanvas) return viewCanvas;
    if (size.columns >= ScreenModel::Columns) return model.cells();
    const CellGrid& full = model.cells();
    if (cropped.rows() != full.rows() || cropped.columns() != size.columns)
        cropped = CellGrid(full.rows(), size.columns);
    for (int row = 1; row <= full.rows(); ++row) {
        std::copy_n(full.row(row) + firstColumn, size.columns, cropped.row(row));
    }
    cropped.cursorRow = full.cursorRow;
    cropped.cursorColumn = std::clamp(full.cursorColumn - firstColumn, 1, size.columns);
    cropped.bells = full.bells;
    return cropped;
}

[[gnu::hot]] void Console::showChanges() {
    if (!changedSinceShown) return;
    terminal.show(screenToShow(window()));
    changedSinceShown = false;
}
