#include "terminal/TtyTerminal.hpp"

#include "console/BreakRequest.hpp"
#include "terminal/TerminalSignals.hpp"
#include "terminal/Terminfo.hpp"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <csignal>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int UnusableTerminal = 1;
constexpr int WaitForever = -1;

[[noreturn]] void refuse(const std::string& why) {
    std::fprintf(stderr, "velor: %s\n", why.c_str());
    std::exit(UnusableTerminal);
}

int openControllingTerminal() {
    int descriptor = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) refuse(std::string("no terminal to run on (/dev/tty: ") + std::strerror(errno) + ")");
    return descriptor;
}

TerminalDescription describeTerminal() {
    std::string problem;
    auto description = readTerminfo(std::getenv("TERM"), problem);
    if (!description) refuse(problem);
    return std::move(*description);
}

bool utf8Locale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// The locale's character set decides how characters reach the terminal and
// come from it. Nothing else of the locale matters to Velor, and loading its
// other parts would cost a dozen files at every start.
int openControllingTerminalInLocale() {
    std::setlocale(LC_CTYPE, "");
    return openControllingTerminal();
}

GlyphTable glyphsFor(const TerminalDescription& terminal, bool unicode) {
    return unicode ? GlyphTable::unicode() : GlyphTable::narrow(terminal.lineDrawing);
}

// NO_COLOR, set and not empty, asks every program for no colour: then Velor
// draws as on a terminal without colours (bright as bold, a background as reverse).
ColourSupport coloursOf(const TerminalDescription& terminal) {
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour && *noColour) return ColourSupport::None;
    return colourSupport(terminal.colourCount, !terminal.setForeground.empty() && !terminal.setBackground.empty());
}

// Alternate scroll (DECSET 1007): on the alternate screen the mouse wheel
// sends the cursor keys, and the mouse is not taken, so that selecting text
// keeps working. Set on purpose, so written as it is; terminals without it
// ignore it.
constexpr std::string_view AlternateScrollOn = "\x1b[?1007h";
constexpr std::string_view AlternateScrollOff = "\x1b[?1007l";

// Keys one at a time, no echo, no flow control (Ctrl+S would freeze the
// screen), Enter as CR, output as sent; Ctrl+C, Ctrl+\ and Ctrl+Z keep
// raising their signals.
termios viewingModes(termios modes) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    modes.c_lflag |= ISIG;
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

}  // namespace

TtyTerminal::TtyTerminal()
    : tty(openControllingTerminalInLocale()),
      description(describeTerminal()),
      unicode(utf8Locale()),
      glyphs(glyphsFor(description, unicode)),
      colours(coloursOf(description)),
      painter(description, glyphs, colours),
      decoder(description.keys, unicode, escapeDelayFrom(std::getenv("ESCDELAY"))) {
    installSignalHandlers();
}

TtyTerminal::~TtyTerminal() {
    if (tty >= 0) ::close(tty);
}

[[gnu::hot]] void TtyTerminal::takeOver() {
    if (takenOver) return;
    takenOver = true;
    tcgetattr(tty, &originalModes);
    setViewingModes();
    handleSuspend(true);
    send(enterSequence());
    // A signal that ends Velor from here on leaves the full screen first.
    updateSize();
    armTerminalRestore(tty, originalModes, leaveScreenSequence());
}

void TtyTerminal::setViewingModes() {
    termios modes = viewingModes(originalModes);
    tcsetattr(tty, TCSADRAIN, &modes);
}

// The full screen: the alternate screen, the keypad sending the strings
// terminfo lists, line drawing enabled.
std::string TtyTerminal::enterSequence() const {
    std::string enter = description.enterFullScreen + description.keypadOn + description.enableLineDrawing;
    if (!description.enterFullScreen.empty()) enter += AlternateScrollOn;
    return enter;
}

// Leaves the alternate screen and the keypad mode.
std::string TtyTerminal::leaveScreen() const {
    if (description.enterFullScreen.empty()) return description.keypadOff;
    return std::string(AlternateScrollOff) + description.leaveFullScreen + description.keypadOff;
}

// Everything that undoes the full screen, for a signal to send as it is.
std::string TtyTerminal::leaveScreenSequence() const {
    std::string leave = painter.wholeScreenRegion() + description.attributesOff;
    if (colours != ColourSupport::None) leave += description.originalColours;
    return leave + leaveScreen() + description.cursorNormal;
}

// Where the terminal cannot tell its size, terminfo's or else the PC's.
void TtyTerminal::updateSize() {
    winsize told{};
    size = {description.rowCount > 0 ? description.rowCount : 25,
            description.columnCount > 0 ? description.columnCount : 80};
    if (ioctl(tty, TIOCGWINSZ, &told) == 0 && told.ws_row > 0 && told.ws_col > 0) size = {told.ws_row, told.ws_col};
    painter.setTerminalSize(size.rows, size.columns);
}

[[gnu::hot]] WindowSize TtyTerminal::windowSize() {
    if (!takenOver) updateSize();
    return size;
}

[[gnu::hot]] void TtyTerminal::show(const CellGrid& screen) {
    // Handed back, the terminal is the shell's: nothing more is drawn.
    if (handedBack) return;
    takeOver();
    lastShown = &screen;
    unsigned bells = screen.bells > bellsRung ? screen.bells - bellsRung : 0;
    bellsRung = screen.bells;
    output.clear();
    // However many bells the text holds, a screen rings once.
    painter.paint(screen, bells > 0 ? 1 : 0, output);
    send(output);
}

void TtyTerminal::repaint() {
    if (!lastShown) return;
    output.clear();
    painter.paint(*lastShown, 0, output);
    send(output);
}

// A terminal that is gone ends Velor as a hangup does; nothing more is sent.
[[gnu::hot]] void TtyTerminal::send(std::string_view bytes) {
    while (!bytes.empty() && !hungUp) {
        ssize_t written = ::write(tty, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
            hungUp = true;
            requestBreak();
        }
    }
}

// Reads what the terminal has sent, waiting up to `timeoutMilliseconds`
// (WaitForever, or 0 not to wait); a signal to act on ends the wait. False
// when nothing came.
[[gnu::hot]] bool TtyTerminal::readInput(int timeoutMilliseconds) {
    if (hungUp || breakRequested() || signalWaiting()) return false;
    if (timeoutMilliseconds != WaitForever && !waitForInput(timeoutMilliseconds)) return false;
    char* bytes = readBuffer.data();
    ssize_t count = timeoutMilliseconds == WaitForever ? readWakeably(bytes, readBuffer.size())
                                                       : ::read(tty, bytes, readBuffer.size());
    if (count > 0) {
        input.append(bytes, static_cast<std::size_t>(count));
        lastInput = Clock::now();
        readAllThatWaited = static_cast<std::size_t>(count) < readBuffer.size();
        return true;
    }
    // A terminal that hung up will never type again.
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
        hungUp = true;
        requestBreak();
    }
    return false;
}

// A wait for the next key sleeps in the read itself: one call a key, where
// a wait beside the signals' pipe and then a read take two, and the wait
// costs more than the read. A signal to act on makes it return at once.
[[gnu::hot]] ssize_t TtyTerminal::readWakeably(char* bytes, std::size_t size) {
    beginWakeableRead(tty);
    ssize_t count = -1;
    errno = EINTR;
    if (!breakRequested() && !signalWaiting()) count = ::read(tty, bytes, size);
    int readError = errno;
    endWakeableRead();
    errno = readError;
    return count;
}

// Whether the terminal has something to read (or has hung up) within
// `timeoutMilliseconds` (an escape waiting to be told from a key's start,
// or 0 to look without waiting); a signal to act on ends the wait.
bool TtyTerminal::waitForInput(int timeoutMilliseconds) {
    pollfd watched[2] = {{tty, POLLIN, 0}, {signalWakeDescriptor(), POLLIN, 0}};
    int count = timeoutMilliseconds == 0 || watched[1].fd < 0 ? 1 : 2;
    if (poll(watched, count, timeoutMilliseconds) <= 0) return false;
    if (watched[1].revents) clearSignalWakes();
    return watched[0].revents != 0;
}

// A read that took less than it could took all that had come; a key typed
// within the next millisecond is as good as found by the next wait.
[[gnu::hot]] bool TtyTerminal::mayHaveMoreInput() const {
    return !readAllThatWaited || Clock::now() - lastInput >= std::chrono::milliseconds(1);
}

[[gnu::hot]] int TtyTerminal::millisecondsToEscapeDecision() const {
    if (input.empty()) return WaitForever;
    auto waited = std::chrono::duration_cast<KeyDecoder::Milliseconds>(Clock::now() - lastInput);
    auto left = decoder.escapeDelay() - waited;
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

// A key decoded as if its last byte had only just come is decoded so at any
// later time: the clock is read only for bytes that may yet begin a key.
[[gnu::hot]] std::optional<ConsoleKey> TtyTerminal::decodeInput(bool mayRead) {
    for (;;) {
        KeyDecoder::Result result = decoder.decode(input, KeyDecoder::Milliseconds{0});
        if (result.kind == KeyDecoder::Result::NeedMore && !input.empty()) {
            auto waited = std::chrono::duration_cast<KeyDecoder::Milliseconds>(Clock::now() - lastInput);
            result = decoder.decode(input, waited);
        }
        if (result.kind != KeyDecoder::Result::NeedMore) {
            input.erase(0, result.length);
            if (result.kind == KeyDecoder::Result::Key) return result.key;
            continue;
        }
        if (!mayRead || !mayHaveMoreInput() || !readInput(0)) return std::nullopt;
    }
}

[[gnu::hot]] std::optional<ConsoleKey> TtyTerminal::keyWaiting() {
    if (!takenOver) return std::nullopt;
    return decodeInput(true);
}

// A wait that a resize or a return from a stop ends gives the console the
// chance to lay the screen out again.
[[gnu::hot]] std::optional<ConsoleKey> TtyTerminal::waitForKey() {
    takeOver();
    for (;;) {
        if (auto key = decodeInput(false)) return key;
        if (breakRequested()) return std::nullopt;
        bool gotInput = readInput(millisecondsToEscapeDecision());
        if (!gotInput && (breakRequested() || hungUp)) return std::nullopt;
        if (actOnSignals()) return std::nullopt;
    }
}

bool TtyTerminal::typedWithin(int milliseconds) {
    if (!takenOver) return false;
    return !input.empty() || readInput(milliseconds);
}

bool TtyTerminal::followWindow() { return takenOver && !handedBack && actOnSignals(); }

// True where the terminal's size or screen may have changed.
[[gnu::hot]] bool TtyTerminal::actOnSignals() {
    bool suspended = takeSuspendRequest();
    if (suspended) suspend();
    if (takeContinued()) {
        // A break that came while Velor was stopped (kill sends TERM, then
        // CONT) ends it without drawing again.
        if (breakRequested()) return true;
        // Stopped from outside (SIGSTOP): whoever ran meanwhile may have
        // changed the terminal's modes and screen.
        takeResized();
        reenter();
        return true;
    }
    if (takeResized()) {
        refit();
        return true;
    }
    return suspended;
}

// Ctrl+Z: the terminal goes back to the shell as Velor found it, and comes
// back, redrawn, when the shell continues Velor.
void TtyTerminal::suspend() {
    output.clear();
    painter.restoreNormal(output);
    output += leaveScreen();
    send(output);
    forgetTerminalRestore();
    tcsetattr(tty, TCSADRAIN, &originalModes);
    handleSuspend(false);
    raise(SIGTSTP);
    handleSuspend(true);
    takeContinued();
    // A break that came while Velor was stopped ends it as the shell has the
    // terminal now: Velor, perhaps in the background by then, leaves it be.
    if (breakRequested()) {
        handedBack = true;
        return;
    }
    // Continued: the shell may have changed the modes it hands over.
    takeResized();
    tcgetattr(tty, &originalModes);
    reenter();
}

// Back on the full screen after others had the terminal.
void TtyTerminal::reenter() {
    setViewingModes();
    send(enterSequence());
    refit();
}

// Takes the terminal's size as it is now: what a dying signal sends resets
// the scroll region to that size, and the last screen is painted afresh
// where it still fits; the console lays out the next one.
void TtyTerminal::refit() {
    updateSize();
    armTerminalRestore(tty, originalModes, leaveScreenSequence());
    painter.forget();
    if (lastShown && lastShown->rows() <= size.rows && lastShown->columns() <= size.columns) repaint();
}

void TtyTerminal::discardKeys() {
    input.clear();
    if (takenOver && !handedBack) tcflush(tty, TCIFLUSH);
}

// Leaves the alternate screen; where the last screen is to stay, paints it
// once more on the main screen, with the cursor where the console left it.
void TtyTerminal::handBack(bool leaveLastScreen) {
    if (!takenOver || handedBack) return;
    handedBack = true;
    // Velor may be ending in the background (stopped from outside, then
    // killed): the terminal is handed back all the same, not left stopped
    // on "tty output".
    signal(SIGTTOU, SIG_IGN);
    output.clear();
    painter.restoreNormal(output);
    if (!description.leaveFullScreen.empty()) {
        output += AlternateScrollOff;
        output += description.leaveFullScreen;
        painter.forgetScreen();
    }
    // The copy on the main screen; without an alternate screen, only the
    // cursor back where the console left it.
    if (lastShown && leaveLastScreen) painter.paint(*lastShown, 0, output);
    painter.restoreNormal(output);
    output += description.keypadOff;
    send(output);
    forgetTerminalRestore();
    tcsetattr(tty, TCSADRAIN, &originalModes);
}

void TtyTerminal::exitProcess(int status) {
    std::fflush(stdout);
    std::exit(status);
}
