#include "console/Console.hpp"

#include "console/BreakRequest.hpp"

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
void Console::setForeground(int n) { model.setForeground(n); }

void Console::setBackground(int n) { model.setBackground(n); }

void Console::moveTo(int column, int row) {
    model.moveTo(column, row);
    changedSinceShown = true;
}

void Console::clearAll() {
    model.clearAll();
    changedSinceShown = true;
}

void Console::clearRestOfRow() {
    model.clearRestOfRow();
    changedSinceShown = true;
}

void Console::write(std::string_view bytes) {
    model.putBytes(bytes);
    changedSinceShown = true;
    actOnBreak();
}

void Console::newLine() {
    model.putBytes("\r\n");
    changedSinceShown = true;
    actOnBreak();
}

ConsoleKey Console::readKey() {
    std::optional<ConsoleKey> key = breakRequested() ? std::nullopt : terminal.keyWaiting();
    if (!key) {
        showChanges();
        while (!key && !breakRequested()) key = terminal.waitForKey();
    }
    actOnBreak();
    return *key;
}

// Break: waiting keys are dropped, "^C" and a line break are shown, status 255.
void Console::actOnBreak() {
    if (!breakRequested()) return;
    terminal.discardKeys();
    model.putBytes("^C\r\n");
    changedSinceShown = true;
    endProgram(BreakStatus);
}

void Console::endProgram(int status) {
    showChanges();
    terminal.handBack();
    terminal.exitProcess(status & 255);
    std::abort();  // Not reached: exitProcess does not return.
}

void Console::runtimeError(int code, ErrorLocation where) {
    showChanges();
    terminal.handBack();
    std::string report = runtimeErrorReport(code, where);
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
    terminal.exitProcess(code);
    std::abort();  // Not reached: exitProcess does not return.
}

void Console::failWith(int status, std::string_view message) {
    showChanges();
    terminal.handBack();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    terminal.exitProcess(status);
    std::abort();  // Not reached: exitProcess does not return.
}

void Console::showChanges() {
    if (!changedSinceShown) return;
    terminal.show(model.cells());
    changedSinceShown = false;
}
