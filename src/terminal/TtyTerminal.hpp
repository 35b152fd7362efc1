#pragma once

#include "terminal/Glyphs.hpp"
#include "terminal/KeyDecoder.hpp"
#include "terminal/Painter.hpp"
#include "console/Terminal.hpp"
#include "terminal/TerminalDescription.hpp"

#include <array>
#include <chrono>
#include <string>

#include <sys/types.h>
#include <termios.h>

/// The real terminal: the controlling terminal (/dev/tty), drawn through
/// terminfo's sequences on its alternate screen, its keys decoded from the
/// strings terminfo lists.
class TtyTerminal final : public Terminal {
public:
    /// Opens the controlling terminal and reads its terminfo description.
    /// Can end the program: when either fails, says why in one line on
    /// standard error and ends with status 1. Writes nothing to the terminal:
    /// it is taken over at the first show or key read.
    TtyTerminal();
    ~TtyTerminal();
    TtyTerminal(const TtyTerminal&) = delete;
    TtyTerminal& operator=(const TtyTerminal&) = delete;

    WindowSize windowSize() override;
    [[gnu::hot]] bool showsUnicode() const override { return unicode; }
    void show(const CellGrid& screen) override;
    std::optional<ConsoleKey> keyWaiting() override;
    std::optional<ConsoleKey> waitForKey() override;
    bool typedWithin(int milliseconds) override;
    bool followWindow() override;
    void discardKeys() override;
    void handBack(bool leaveLastScreen) override;
    [[noreturn]] void exitProcess(int status) override;

private:
    using Clock = std::chrono::steady_clock;

    void takeOver();
    void setViewingModes();
    std::string enterSequence() const;
    std::string leaveScreenSequence() const;
    std::string leaveScreen() const;
    void suspend();
    void reenter();
    void refit();
    void updateSize();
    void repaint();
    void send(std::string_view bytes);
    bool readInput(int timeoutMilliseconds);
    ssize_t readWakeably(char* bytes, std::size_t size);
    bool waitForInput(int timeoutMilliseconds);
    std::optional<ConsoleKey> decodeInput(bool mayRead);
    bool mayHaveMoreInput() const;
    int millisecondsToEscapeDecision() const;
    bool actOnSignals();

    int tty = -1;
    TerminalDescription description;
    bool unicode;  // a UTF-8 locale
    GlyphTable glyphs;
    ColourSupport colours;
    Painter painter;
    KeyDecoder decoder;
    termios originalModes{};
    bool takenOver = false;
    bool handedBack = false;
    bool hungUp = false;
    std::string input;
    /// What one read takes: kept here, not on the stack, where it would
    /// push the calls of a key a page deeper.
    std::array<char, 4096> readBuffer;
    Clock::time_point lastInput;
    bool readAllThatWaited = false;
    /// The console's screen, as last shown: repainted after a resize or a
    /// suspend, and on the main screen at the end.
    const CellGrid* lastShown = nullptr;
    unsigned bellsRung = 0;
    WindowSize size{25, 80};
    std::string output;
};
