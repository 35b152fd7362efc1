/*
 * Runs the program under test in a pseudo-terminal and feeds everything it writes into a libvterm
 * emulator, so tests can read the screen back cell by cell; runWithoutTerminal instead runs it
 * over pipes in a session with no terminal at all. The constructor opens the pty, builds the
 * emulator and forks, and the child makes the pty's slave side its controlling terminal before
 * exec. Tests then alternate send with waitUntil, waitForRow or waitForExit, which pump the
 * master's output into the emulator and reap the child. row, cell and the cursor queries only read
 * the emulator, so they show just what has been pumped so far. The master descriptor, the
 * emulator, the raw bytes received and the exit status are shared by all of these.
 */
#include "program/PtySession.hpp"

#include "codepage/Cp437.hpp"
#include "codepage/Utf8.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

namespace {

// Default colours give -1, which is what NO_COLOR output is expected to show; palette colours give
// their index, and anything else gives -2.
int colourIndex(const VTermColor& colour, bool isForeground) {
    if (isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return -2;  // An RGB colour: Velor never sends one.
}

// libvterm calls this when the emulated terminal must answer a query the program sent, so the
// reply reaches the program as a real terminal's would. The master is read through the pointer on
// every call, so after hangUp it is -1, the write fails and the reply is dropped; partial writes
// are retried until done.
void answerTerminalQueries(const char* bytes, size_t length, void* user) {
    int master = *static_cast<int*>(user);
    while (length > 0) {
        ssize_t written = ::write(master, bytes, length);
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// Runs only in the forked child. setsid and then TIOCSCTTY make the slave the controlling
// terminal, so Ctrl+C typed on it reaches the program as a signal. The distinct exit codes tell
// apart a standard input that would not open (125), a directory that could not be entered (126)
// and a failed exec (127). Only _exit is used, so nothing the test runner set up runs twice.
[[noreturn]] void startChild(const std::string& program, const PtyOptions& options, int slave) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int descriptor = 0; descriptor < 3; ++descriptor) dup2(slave, descriptor);
    if (!options.standardInput.empty()) {
        int input = open(options.standardInput.c_str(), O_RDONLY);
        if (input < 0) _exit(125);
        dup2(input, 0);
    }
    // The program gets the terminal and nothing else the test runner had open.
    for (int descriptor = 3; descriptor < 1024; ++descriptor) close(descriptor);
    if (chdir(options.directory.c_str()) != 0) _exit(126);
    if (options.openFileLimit > 0) {
        rlimit limit{static_cast<rlim_t>(options.openFileLimit), static_cast<rlim_t>(options.openFileLimit)};
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // COLUMNS and LINES are removed so the program takes its size from the pty, not from the
    // runner's environment. ASAN_OPTIONS is set only if the caller has not set it already.
    setenv("TERM", options.term.c_str(), 1);
    setenv("LC_ALL", options.locale.c_str(), 1);
    unsetenv("ESCDELAY");
    unsetenv("COLUMNS");
    unsetenv("LINES");
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    for (const std::string& setting : options.environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

// libvterm reports mode changes through this hook; the cursor's visibility and the alternate
// screen are kept for handBackProblems. Returning 1 marks the property as handled.
struct PtySessionCallbacks {
    static int onProperty(VTermProp property, VTermValue* value, void* user) {
        auto* session = static_cast<PtySession*>(user);
        if (property == VTERM_PROP_CURSORVISIBLE) session->cursorShown = value->boolean;
        if (property == VTERM_PROP_ALTSCREEN) session->alternateScreen = value->boolean;
        return 1;
    }
};

// The window size is given to openpty, so the program's first size query already sees rows by
// columns. The slave's settings are saved before the child starts, as the baseline for
// handBackProblems. The callbacks table is static because libvterm keeps its address.
PtySession::PtySession(const std::string& program, const PtyOptions& options) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    fcntl(master, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave, &original);

    emulator = vterm_new(options.rows, options.columns);
    vterm_set_utf8(emulator, 1);
    vterm_output_set_callback(emulator, answerTerminalQueries, &master);
    screen = vterm_obtain_screen(emulator);
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = PtySessionCallbacks::onProperty;
        return c;
    }();
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);

    child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) startChild(program, options, slave);
}

// A child still running is killed and waited for, so no process or zombie outlives the test.
PtySession::~PtySession() {
    if (child > 0 && !exited()) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    vterm_free(emulator);
    if (master >= 0) close(master);
    close(slave);
}

// Pending output is read while writing, so a program blocked on a full output buffer cannot stall
// the send in turn. Bytes go in chunks of at most 1024. A second with nothing ready, or a failed
// write, drops the rest without any report.
void PtySession::send(std::string_view bytes) {
    while (!bytes.empty() && master >= 0) {
        pollfd terminal{master, POLLOUT | POLLIN, 0};
        if (poll(&terminal, 1, 1000) <= 0) return;
        if (terminal.revents & POLLIN) pump(std::chrono::milliseconds(0));
        if (!(terminal.revents & POLLOUT)) continue;
        ssize_t written = ::write(master, bytes.data(), std::min<std::size_t>(bytes.size(), 1024));
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PtySession::sendSignal(int signal) { kill(child, signal); }

// Closing the master hangs up the program's terminal; afterwards pump only sleeps and send writes
// nothing.
void PtySession::hangUp() {
    close(master);
    master = -1;
}

// Waits until the child has a handler for the signal, read from the hex SigCgt mask in /proc; bit
// signal-1 stands for the signal, so SIGINT (2) is bit 1, mask 0x2.
bool PtySession::waitUntilCatching(int signal, std::chrono::milliseconds patience) {
    return waitUntil(
        [&] {
            std::ifstream status("/proc/" + std::to_string(child) + "/status");
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("SigCgt:", 0) != 0) continue;
                unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
                return ((caught >> (signal - 1)) & 1) != 0;
            }
            return false;
        },
        patience);
}

// The emulator is resized first, so whatever the program draws at the new size lands on a screen
// of that size.
void PtySession::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    vterm_set_size(emulator, rows, columns);
    ioctl(master, TIOCSWINSZ, &size);
}

// Waits up to the given time, then reads one chunk of at most 4096 bytes into both the raw record
// and the emulator; returns true only if bytes came.
bool PtySession::pump(std::chrono::milliseconds wait) {
    if (master < 0) {
        std::this_thread::sleep_for(wait);
        return false;
    }
    pollfd input{master, POLLIN, 0};
    if (poll(&input, 1, static_cast<int>(wait.count())) <= 0) return false;
    char buffer[4096];
    ssize_t count = ::read(master, buffer, sizeof buffer);
    if (count <= 0) return false;
    received.append(buffer, static_cast<size_t>(count));
    vterm_input_write(emulator, buffer, static_cast<size_t>(count));
    return true;
}

// The status follows the shell's rule: the exit code, or 128 plus the signal, so a SIGQUIT (3)
// ends as 131.
void PtySession::reap(bool block) {
    if (exited()) return;
    int raw = 0;
    if (waitpid(child, &raw, block ? 0 : WNOHANG) != child) return;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// The condition is tested before any wait, so one that already holds returns at once; otherwise
// each round pumps for up to 20 ms and reaps without blocking.
bool PtySession::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    auto deadline = Clock::now() + patience;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        pump(std::chrono::milliseconds(20));
        reap(false);
    }
    return true;
}

bool PtySession::waitForRow(int rowNumber, const std::string& text, std::chrono::milliseconds patience) {
    return waitUntil([&] { return row(rowNumber) == text; }, patience);
}

// Keeps reading until the program has been silent for the quiet period.
void PtySession::settle(std::chrono::milliseconds quiet) {
    while (pump(quiet)) {}
}

// Returns -1 on timeout. After the exit, 50 quiet milliseconds are read, so output written just
// before it is in the emulator.
int PtySession::waitForExit(std::chrono::milliseconds patience) {
    if (!waitUntil([&] { return exited(); }, patience)) return -1;
    settle(std::chrono::milliseconds(50));
    return status;
}

// Empty cells count as spaces and trailing spaces are cut, so a blank row becomes "":
// find_last_not_of gives npos, and npos + 1 wraps to 0.
std::string PtySession::row(int rowNumber) const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(emulator, &rows, &columns);
    std::string text;
    for (int column = 1; column <= columns; ++column) {
        ScreenCell c = cell(column, rowNumber);
        if (c.text.empty()) {
            text += ' ';
            continue;
        }
        for (char32_t character : c.text) appendUtf8(text, character);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Row numbers are padded to two places; the leading newline starts the dump on a line of its own
// in a failure message.
std::string PtySession::dump() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(emulator, &rows, &columns);
    std::string text = "\n";
    for (int r = 1; r <= rows; ++r) text += (r < 10 ? " " : "") + std::to_string(r) + "|" + row(r) + "\n";
    return text;
}

// Takes 1-based column and row and turns them into libvterm's 0-based position, row first; the
// base character and any combining ones are collected up to the first 0.
ScreenCell PtySession::cell(int column, int rowNumber) const {
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen, VTermPos{rowNumber - 1, column - 1}, &raw);
    ScreenCell cell;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i)
        cell.text += static_cast<char32_t>(raw.chars[i]);
    cell.foreground = colourIndex(raw.fg, true);
    cell.background = colourIndex(raw.bg, false);
    cell.bold = raw.attrs.bold;
    cell.blink = raw.attrs.blink;
    cell.reverse = raw.attrs.reverse;
    return cell;
}

int PtySession::cursorColumn() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(emulator), &position);
    return position.col + 1;
}

int PtySession::cursorRow() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(emulator), &position);
    return position.row + 1;
}

// Compares the slave's current modes with those saved at construction; an empty string means the
// terminal was handed back as found.
std::string PtySession::handBackProblems() const {
    termios now = lineSettings();
    std::string problems;
    if (now.c_lflag != original.c_lflag) problems += "local modes changed; ";
    if (now.c_iflag != original.c_iflag) problems += "input modes changed; ";
    if (now.c_oflag != original.c_oflag) problems += "output modes changed; ";
    if (alternateScreen) problems += "left on the alternate screen; ";
    if (!cursorShown) problems += "cursor hidden; ";
    return problems;
}

termios PtySession::lineSettings() const {
    termios settings{};
    tcgetattr(slave, &settings);
    return settings;
}

// Standard input is /dev/null, and standard output and error go to separate pipes. The parent
// closes its write ends, or it would never see end of file.
PlainRun runWithoutTerminal(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& directory) {
    int output[2];
    int errors[2];
    if (pipe(output) != 0 || pipe(errors) != 0) throw std::runtime_error("pipe failed");
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        setsid();  // A new session has no controlling terminal.
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        dup2(output[1], 1);
        dup2(errors[1], 2);
        for (int descriptor = 3; descriptor < 1024; ++descriptor) close(descriptor);
        if (chdir(directory.c_str()) != 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(output[1]);
    close(errors[1]);
    PlainRun run;
    pollfd pipes[2] = {{output[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
    std::string* into[2] = {&run.standardOutput, &run.standardError};
    int open = 2;
    // Both pipes are drained together so neither fills and blocks the child. Reading stops once
    // both have closed, or after ten seconds with nothing ready; the wait for the child still
    // blocks.
    while (open > 0 && poll(pipes, 2, 10000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
            char buffer[4096];
            ssize_t count = read(pipes[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                into[i]->append(buffer, static_cast<size_t>(count));
            } else {
                close(pipes[i].fd);
                pipes[i].fd = -1;
                --open;
            }
        }
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return run;
}
