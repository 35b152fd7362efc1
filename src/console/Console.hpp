#pragma once

#include "console/CellGrid.hpp"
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

/// The smallest window Velor draws in; below it, a line says what it needs.
inline constexpr WindowSize SmallestWindow{3, 20};

/// The report as printed: "Runtime error 002 at 0001:0010." followed by CR LF.
std::string runtimeErrorReport(int code, ErrorLocation where);

/// The console Velor draws on and reads keys from, with two faces.
///
/// The PC program draws on the PC text screen: every operation acts on the
/// screen model, 80 columns by 25 rows at the top left of the window, or
/// fewer rows where the window has fewer, and in a window narrower than 80
/// the columns from `firstColumn` on. The Linux view draws on a canvas of the
/// window's size. Either is brought up to date on the terminal in one batch
/// when the program is about to wait for a key, and when it ends.
///
/// The break (Ctrl+C, or a TERM or HUP signal) is acted on at the end of the
/// next `write`, `newLine` or `readKey`: waiting keys are dropped, on the PC
/// screen "^C" and a line break shown, and the program ends with status 255.
/// So those three calls can end the program.
class Console final : public LineWriter {
public:
    /// What Velor shows: the PC screen, or the Linux view, which draws only
    /// on its canvas and keeps a PC screen of one row, unused.
    enum class Face { PcScreen, Canvas };

    explicit Console(Terminal& terminal, Face face = Face::PcScreen)
        : model(face == Face::PcScreen ? ScreenModel::FullRows : 1), terminal(terminal) {}

    // The PC screen.
    void setForeground(int n) override;
    void setBackground(int n);
    void moveTo(int column, int row);
    void clearAll();
    void clearRestOfRow();
    /// Outputs each byte in turn by the console's rules. Can end the program (break).
    void write(std::string_view bytes) override;
    /// Outputs byte 13, then byte 10. Can end the program (break).
    void newLine();
    const ScreenModel& screen() const { return model; }

    /// The window's size, as the terminal last told it.
    WindowSize window() { return terminal.windowSize(); }
    /// Whether the terminal shows characters beyond ASCII as themselves.
    bool showsUnicode() const { return terminal.showsUnicode(); }
    /// The PC screen with `rows` rows (25 at most), blank in the current
    /// colours where that changes its size; shown from column `firstColumn`
    /// + 1 on in a window narrower than 80.
    void fitScreen(int rows, int firstColumn);

    /// The Linux view's canvas, the window's size, shown from now on.
    CellGrid& canvas();

    /// The next key, a whole one: a character, or 0 and a scan code; 0 and
    /// ScanResize where the window changed its size. Keys already typed are
    /// taken at once; only when none waits is the screen brought up to date
    /// and the key waited for. Can end the program (break); where
    /// `interruptIsKey`, a break from Ctrl+C alone is no break but the key
    /// Ctrl+C (3), as a prompt takes it.
    ConsoleKey readKey(bool interruptIsKey = false);
    /// A key already typed, if one is, without showing anything.
    std::optional<ConsoleKey> keyTyped();
    /// Sleeps until something is typed, a break, or `milliseconds` pass;
    /// whether something was typed.
    bool typedWithin(int milliseconds);
    /// For long work between waits: whether the window changed (a resize,
    /// a return from a stop) and the screen is to be laid out again.
    bool followWindow() { return terminal.followWindow(); }
    /// Brings the terminal up to date now, as before a long read.
    void showNow();

    /// The ways Velor ends. Each hands the terminal back first, so that
    /// whatever is printed last lands on a sane terminal.

    /// Ends the program with exit status `status` AND 255: the PC screen is
    /// left on the terminal; after the Linux view, the terminal shows what it
    /// showed before Velor.
    [[noreturn]] void endProgram(int status);
    /// Prints the runtime-error report on standard output and ends the program
    /// with exit status `code`.
    [[noreturn]] void runtimeError(int code, ErrorLocation where);
    /// Prints `message` and a line break on standard error, as Linux programs
    /// report, and ends the program with exit status `status`.
    [[noreturn]] void failWith(int status, std::string_view message);

private:
    void actOnBreak();
    void showChanges();
    const CellGrid& screenToShow(WindowSize window);

    ScreenModel model;
    Terminal& terminal;
    bool changedSinceShown = false;
    bool onCanvas = false;
    int firstColumn = 0;
    CellGrid viewCanvas{0, 0};
    /// The PC screen's columns a narrow window shows, and the blank screen
    /// that stands for a window too small to draw in.
    CellGrid cropped{0, 0};
    CellGrid tooSmall{SmallestWindow.rows, SmallestWindow.columns};
    WindowSize lastWindow{0, 0};
};
