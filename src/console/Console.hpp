#pragma once

#include "console/KeyCodes.hpp"
#include "console/LineWriter.hpp"
#include "console/ScreenModel.hpp"
#include "console/Terminal.hpp"

#include <cstdint>
#include <string>
#include <string_view>

/// Where a failed operation stands, reported as two groups of four hex digits (SSSS:OOOO).
struct ErrorLocation {
    std::uint16_t segment;
    std::uint16_t offset;
};

/// The exit status after a break (Ctrl+C, or a TERM or HUP signal).
inline constexpr int BreakStatus = 255;

/// The report as printed: "Runtime error 002 at 0001:0010." followed by CR LF.
std::string runtimeErrorReport(int code, ErrorLocation where);

/// The PC text console Velor draws on and reads keys from. Every operation acts
/// on the screen model; the terminal is brought up to date from it in one batch
/// when the program is about to wait for a key, and when it ends.
///
/// The break (Ctrl+C, or a TERM or HUP signal) is acted on at the end of the
/// next `write`, `newLine` or `readKey`: waiting keys are dropped, "^C" and a
/// line break shown, and the program ends with status 255. So those three
/// calls can end the program.
class Console final : public LineWriter {
public:
    explicit Console(Terminal& terminal) : terminal(terminal) {}

    void setForeground(int n) override;
    void setBackground(int n);
    void moveTo(int column, int row);
    void clearAll();
    void clearRestOfRow();
    /// Outputs each byte in turn by the console's rules. Can end the program (break).
    void write(std::string_view bytes) override;
    /// Outputs byte 13, then byte 10. Can end the program (break).
    void newLine();

    /// The next key, a whole one: a character, or 0 and a scan code. Keys
    /// already typed are taken at once; only when none waits is the screen
    /// brought up to date and the key waited for. Can end the program (break).
    ConsoleKey readKey();

    /// The two ways Velor ends. Each hands the terminal back first, so that
    /// whatever is printed last lands on a sane terminal.

    /// Ends the program with exit status `status` AND 255, the last screen left
    /// on the terminal.
    [[noreturn]] void endProgram(int status);
    /// Prints the runtime-error report on standard output and ends the program
    /// with exit status `code`.
    [[noreturn]] void runtimeError(int code, ErrorLocation where);
    /// Prints `message` and a line break on standard error, as Linux programs
    /// report, and ends the program with exit status `status`.
    [[noreturn]] void failWith(int status, std::string_view message);

    const ScreenModel& screen() const { return model; }

private:
    void actOnBreak();
    void showChanges();

    ScreenModel model;
    Terminal& terminal;
    bool changedSinceShown = false;
};
