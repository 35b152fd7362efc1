#include "console/CursesTerminal.hpp"

#include "console/BreakRequest.hpp"
#include "console/Cp437.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>

namespace {

constexpr int Rows = ScreenModel::Rows;
constexpr int Width = ScreenModel::Columns;
constexpr int QuickEscapeMilliseconds = 25;
constexpr int UnusableTerminal = 1;

[[noreturn]] void refuse(const std::string& why) {
    std::fprintf(stderr, "velor: %s\n", why.c_str());
    std::exit(UnusableTerminal);
}

// A string capability of the terminal, or null where it has none.
const char* capability(const char* name) {
    const char* value = tigetstr(name);
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// Whether terminfo knows this terminal well enough to address its cursor.
// Loads the description only to look, and writes nothing to the terminal.
std::optional<std::string> terminalProblem(int descriptor) {
    const char* type = std::getenv("TERM");
    if (!type || !*type) return "TERM is not set, so the terminal cannot be driven";
    int status = 0;
    if (setupterm(nullptr, descriptor, &status) != OK) {
        return "terminal type \"" + std::string(type) + "\" is unknown to terminfo";
    }
    bool drivable = capability("cup") && tigetflag("hc") <= 0;
    del_curterm(cur_term);
    if (!drivable) {
        return "terminal type \"" + std::string(type) + "\" cannot move the cursor, which Velor needs";
    }
    return std::nullopt;
}

void onBreakSignal(int) { requestBreak(); }

// Ctrl+C, and the signals that ask a program to go, all end Velor as Ctrl+Break
// does. Installed before curses starts, so curses keeps its hands off them.
void installBreakHandlers() {
    struct sigaction action {};
    action.sa_handler = onBreakSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

sigset_t wakingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) sigaddset(&signals, signal);
    return signals;
}

attr_t attributesFor(const CellLook& look) {
    attr_t attributes = A_NORMAL;
    if (look.bold) attributes |= A_BOLD;
    if (look.blink) attributes |= A_BLINK;
    if (look.reverse) attributes |= A_REVERSE;
    return attributes;
}

// How a byte shows outside a UTF-8 locale. For line drawing it is the
// character curses found for the VT100 letter, with A_ALTCHARSET; where the
// terminal has no line drawing, curses holds an ASCII stand-in there.
chtype narrowCharacter(std::uint8_t byte) {
    NarrowGlyph glyph = narrowGlyph(byte);
    return glyph.lineDrawing ? NCURSES_ACS(glyph.character) : static_cast<unsigned char>(glyph.character);
}

std::FILE* mainScreenOutput = nullptr;

int putOnMainScreen(int byte) { return std::fputc(byte, mainScreenOutput); }

void putCapability(const char* sequence, int linesAffected = 1) {
    if (sequence) tputs(sequence, linesAffected, putOnMainScreen);
}

}  // namespace

std::optional<ConsoleKey> consoleKeyFor(bool isKeyCode, std::uint32_t value) {
    if (!isKeyCode) {
        // Ctrl+@ types byte 0, which a PC keyboard sends as 0 with scan code 3.
        if (value == 0) return ConsoleKey{KeyExtended, ScanCtrlAt};
        if (value < 128) return ConsoleKey{static_cast<std::uint8_t>(value)};
        if (auto byte = unicodeToCp437(value)) return ConsoleKey{*byte};
        return std::nullopt;
    }
    if (value >= static_cast<std::uint32_t>(KEY_F(1)) && value <= static_cast<std::uint32_t>(KEY_F(10))) {
        return ConsoleKey{KeyExtended, static_cast<std::uint8_t>(ScanF1 + (value - KEY_F(1)))};
    }
    switch (value) {
    case KEY_UP: return ConsoleKey{KeyExtended, ScanUp};
    case KEY_DOWN: return ConsoleKey{KeyExtended, ScanDown};
    case KEY_LEFT: return ConsoleKey{KeyExtended, ScanLeft};
    case KEY_RIGHT: return ConsoleKey{KeyExtended, ScanRight};
    case KEY_PPAGE:
    case KEY_A3: return ConsoleKey{KeyExtended, ScanPgUp};
    case KEY_NPAGE:
    case KEY_C3: return ConsoleKey{KeyExtended, ScanPgDn};
    // Some terminfo entries (vt220 style, as the Linux console's) name the
    // Home and End keys Find and Select, after the keys at their places.
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND: return ConsoleKey{KeyExtended, ScanHome};
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT: return ConsoleKey{KeyExtended, ScanEnd};
    case KEY_B2: return ConsoleKey{KeyExtended, ScanKeypadCentre};
    case KEY_IC: return ConsoleKey{KeyExtended, ScanInsert};
    case KEY_DC: return ConsoleKey{KeyExtended, ScanDelete};
    case KEY_F(11): return ConsoleKey{KeyExtended, ScanF11};
    case KEY_F(12): return ConsoleKey{KeyExtended, ScanF12};
    case KEY_BTAB: return ConsoleKey{KeyExtended, ScanShiftTab};
    case KEY_BACKSPACE: return ConsoleKey{KeyBackspace};
    case KEY_ENTER: return ConsoleKey{KeyEnter};
    default: return std::nullopt;
    }
}

bool escapeSequenceComplete(std::u32string_view afterEscape) {
    constexpr char32_t ControlSequence = U'[';
    constexpr char32_t SingleShift = U'O';
    if (afterEscape.empty()) return false;
    if (afterEscape[0] == SingleShift) return afterEscape.size() == 2;
    if (afterEscape[0] != ControlSequence) return true;
    char32_t last = afterEscape.back();
    return afterEscape.size() > 1 && last >= 0x40 && last <= 0x7E;
}

CursesTerminal::CursesTerminal() {
    std::setlocale(LC_ALL, "");
    tty = std::fopen("/dev/tty", "r+e");
    if (!tty) refuse(std::string("no terminal to run on (/dev/tty: ") + std::strerror(errno) + ")");
    if (auto problem = terminalProblem(fileno(tty))) refuse(*problem);
    unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    installBreakHandlers();
}

void CursesTerminal::takeOver() {
    if (curses) return;
    curses = newterm(nullptr, tty, tty);
    if (!curses) refuse("the terminal could not be set up");
    if (!std::getenv("ESCDELAY")) set_escdelay(QuickEscapeMilliseconds);
    cbreak();  // Ctrl+C and Ctrl+Z keep raising their signals.
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    idlok(stdscr, TRUE);
    setUpColours();
    clearok(stdscr, TRUE);
}

void CursesTerminal::setUpColours() {
    if (has_colors()) start_color();
    colours = colourSupport(has_colors(), COLORS, COLOR_PAIRS);
    if (colours == ColourSupport::None) return;
    // Pair 0 becomes light grey on black, drawn as such even where the
    // terminal's own default colours differ.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int pair = 1; pair < pairCount(colours); ++pair) {
        PairColours pairColour = pairColours(pair);
        init_pair(static_cast<short>(pair), static_cast<short>(pairColour.foreground),
                  static_cast<short>(pairColour.background));
    }
}

void CursesTerminal::show(const ScreenModel& screen) {
    takeOver();
    shown = screen;
    if (shown.bellCount() != bellsRung) {
        bellsRung = shown.bellCount();
        beep();
    }
    paint();
}

void CursesTerminal::paint() {
    if (LINES < Rows || COLS < Width) return paintTooSmall();
    for (int row = 1; row <= Rows; ++row) {
        for (int column = 1; column <= Width; ++column) paintCell(column, row, shown.cell(column, row));
    }
    wmove(stdscr, shown.cursorRow() - 1, shown.cursorColumn() - 1);
    wrefresh(stdscr);
}

// Curses gets glyphs only: the model has already acted on every control byte.
// The bottom-right cell reports an error with scrolling off, yet is drawn.
void CursesTerminal::paintCell(int column, int row, const Cell& cell) {
    CellLook look = cellLook(cell, colours);
    attr_t attributes = attributesFor(look);
    if (unicode) {
        wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.byte)), L'\0'};
        cchar_t glyph;
        setcchar(&glyph, text, attributes, static_cast<short>(look.pair), nullptr);
        mvwadd_wch(stdscr, row - 1, column - 1, &glyph);
        return;
    }
    mvwaddch(stdscr, row - 1, column - 1, narrowCharacter(cell.byte) | attributes | COLOR_PAIR(look.pair));
}

void CursesTerminal::paintTooSmall() {
    std::string message = "Velor needs 80 columns and 25 rows; it has " + std::to_string(COLS) + " x " +
                          std::to_string(LINES) + ".";
    int width = std::min<int>(COLS, static_cast<int>(message.size()));
    werase(stdscr);
    mvwaddnstr(stdscr, LINES / 2, (COLS - width) / 2, message.c_str(), width);
    wrefresh(stdscr);
}

std::optional<ConsoleKey> CursesTerminal::waitForKey() {
    takeOver();
    sigset_t waking = wakingSignals();
    sigset_t previous;
    // With the signals held back, none can slip in between the look for a key
    // and the sleep; ppoll lets them through only while it sleeps.
    pthread_sigmask(SIG_BLOCK, &waking, &previous);
    wint_t value = 0;
    int kind = wget_wch(stdscr, &value);
    if (kind == ERR && !breakRequested()) {
        sleepUntilInput(previous);
        kind = wget_wch(stdscr, &value);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (kind == ERR) return std::nullopt;
    if (kind == KEY_CODE_YES && value == KEY_RESIZE) {
        clearok(stdscr, TRUE);
        paint();
        return std::nullopt;
    }
    if (kind == OK && value == KeyEsc && skipEscapeSequence()) return std::nullopt;
    return consoleKeyFor(kind == KEY_CODE_YES, value);
}

// Curses waits the escape delay for the rest of a key's sequence, and when the
// sequence names no key it knows (Ctrl+arrows on some terminals, say), hands
// out the ESC and then the rest as if typed. Such a sequence is no Esc key and
// must not end the program: it is read to its end and dropped. True if it was one.
bool CursesTerminal::skipEscapeSequence() {
    std::u32string afterEscape;
    wint_t value = 0;
    while (!escapeSequenceComplete(afterEscape)) {
        int kind = wget_wch(stdscr, &value);
        if (kind == ERR) break;
        afterEscape += kind == KEY_CODE_YES ? U'\0' : static_cast<char32_t>(value);
    }
    return !afterEscape.empty();
}

void CursesTerminal::sleepUntilInput(const sigset_t& awake) {
    pollfd input{fileno(tty), POLLIN, 0};
    int ready = ppoll(&input, 1, nullptr, &awake);
    // A terminal that hung up will never type again: end as on a hangup signal.
    if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) requestBreak();
}

void CursesTerminal::discardKeys() {
    if (curses) flushinp();
}

void CursesTerminal::handBack() {
    if (!curses || handedBack) return;
    handedBack = true;
    endwin();
    paintOnMainScreen();
}

// Curses draws on the terminal's alternate screen where it has one, and leaving
// curses brings the main screen back as it was before Velor. The last screen is
// drawn once more there, through terminfo, so that it stays when Velor has gone,
// with the cursor where the console left it.
void CursesTerminal::paintOnMainScreen() {
    mainScreenOutput = tty;
    int height = std::min(LINES, Rows);
    int width = std::min(COLS, Width);
    // Writing the very last cell of a terminal without a deferred wrap would scroll it.
    bool lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0 && height == LINES && width == COLS;
    putCapability(capability("clear"), LINES);
    for (int row = 1; row <= height; ++row) {
        putCapability(tiparm(capability("cup"), row - 1, 0));
        for (int column = 1; column <= width; ++column) {
            if (lastCellScrolls && row == height && column == width) break;
            putCellOnMainScreen(shown.cell(column, row));
        }
    }
    // Back to the terminal's own colours for whatever follows Velor.
    putCapability(capability("sgr0"));
    putCapability(capability("op"));
    putCapability(tiparm(capability("cup"), shown.cursorRow() - 1, shown.cursorColumn() - 1));
    std::fflush(tty);
}

// One cell at the cursor: its attributes through terminfo, then its glyph.
void CursesTerminal::putCellOnMainScreen(const Cell& cell) {
    CellLook look = cellLook(cell, colours);
    attr_t attributes = attributesFor(look);
    if (!unicode) {
        chtype character = narrowCharacter(cell.byte);
        vid_puts(attributes | (character & A_ALTCHARSET), static_cast<short>(look.pair), nullptr, putOnMainScreen);
        std::fputc(static_cast<int>(character & A_CHARTEXT), tty);
        return;
    }
    vid_puts(attributes, static_cast<short>(look.pair), nullptr, putOnMainScreen);
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(cp437ToUnicode(cell.byte)), &state);
    if (length == static_cast<std::size_t>(-1)) {
        bytes[0] = '?';
        length = 1;
    }
    std::fwrite(bytes, 1, length, tty);
}

void CursesTerminal::exitProcess(int status) { std::exit(status); }
