#pragma once

// Runs a program in a pseudo-terminal and reads its screen back the way a
// terminal emulator would show it, through libvterm: characters, colours,
// cursor, the alternate screen. Waits poll the screen, never sleep blindly.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <termios.h>
#include <sys/types.h>

struct VTerm;
struct VTermScreen;

struct PtyOptions {
    std::string term = "xterm-256color";
    std::string locale = "C.UTF-8";
    std::string directory = ".";
    int rows = 25;
    int columns = 80;
    std::vector<std::string> environment;  // Extra NAME=value settings.
    std::vector<std::string> arguments;    // After the program's name.
    std::string standardInput;             // A file to read standard input from, "" for the terminal
    int openFileLimit = 0;                 // RLIMIT_NOFILE for the program, 0 to leave it
};

/// One cell as the emulator shows it. Colours are ANSI indices, -1 for the default.
struct ScreenCell {
    std::u32string text;
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

class PtySession {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Patience{10000};

    PtySession(const std::string& program, const PtyOptions& options);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    /// Sends what a keyboard types; the program's output is read meanwhile,
    /// so that a long send cannot block both sides.
    void send(std::string_view bytes);
    void sendSignal(int signal);
    /// Closes the terminal's master side, as a terminal window that is closed.
    void hangUp();
    /// Waits until the program has started and catches `signal`.
    bool waitUntilCatching(int signal, std::chrono::milliseconds patience = Patience);
    void resize(int rows, int columns);

    /// Reads output until `done` holds or the time is up; false on time-out.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = Patience);
    /// Waits until row `row` (from 1), its trailing blanks cut, reads `text`.
    bool waitForRow(int row, const std::string& text, std::chrono::milliseconds patience = Patience);
    /// Reads output until none has come for `quiet`.
    void settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(200));
    /// Waits for the program to end; its exit status, or 128 + signal.
    int waitForExit(std::chrono::milliseconds patience = Patience);
    bool exited() const { return status >= 0; }
    pid_t processId() const { return child; }

    /// The row's text in UTF-8, trailing blanks cut.
    std::string row(int row) const;
    ScreenCell cell(int column, int row) const;
    /// Every row, numbered, for failure messages.
    std::string dump() const;
    int cursorColumn() const;
    int cursorRow() const;
    bool cursorVisible() const { return cursorShown; }
    bool onAlternateScreen() const { return alternateScreen; }

    /// Every byte the program wrote to the terminal.
    const std::string& output() const { return received; }
    /// The terminal's line settings as the program left them.
    termios lineSettings() const;
    /// The line settings the terminal had before the program started.
    const termios& originalLineSettings() const { return original; }
    /// What the program left other than it found it: its modes, the screen,
    /// the cursor. "" when nothing.
    std::string handBackProblems() const;

private:
    bool pump(std::chrono::milliseconds wait);
    void reap(bool block);
    friend struct PtySessionCallbacks;

    int master = -1;
    int slave = -1;
    pid_t child = -1;
    int status = -1;
    VTerm* emulator = nullptr;
    VTermScreen* screen = nullptr;
    std::string received;
    termios original{};
    bool cursorShown = true;
    bool alternateScreen = false;
};

/// What a program printed and how it ended, run without any terminal: a new
/// session, standard input from /dev/null, output into pipes.
struct PlainRun {
    int status = -1;
    std::string standardOutput;
    std::string standardError;
};
PlainRun runWithoutTerminal(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& directory = ".");
