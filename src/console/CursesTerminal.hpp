#pragma once

#include "console/Terminal.hpp"
#include "console/TerminalColours.hpp"

#include <cstdint>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string_view>

struct screen;

/// The PC key for what curses' wget_wch returned: a key code when `isKeyCode`,
/// else a character. Nothing for keys the PC keyboard lacks.
std::optional<ConsoleKey> consoleKeyFor(bool isKeyCode, std::uint32_t value);

/// Whether `afterEscape`, the characters that came with an Esc that terminfo
/// matched to no key, is a whole sequence by ECMA-48: ESC [ with parameters up
/// to a final byte, ESC O and one character, or ESC and one character (Alt+key).
bool escapeSequenceComplete(std::u32string_view afterEscape);

/// The real terminal: the controlling terminal, driven through ncursesw.
class CursesTerminal final : public Terminal {
public:
    /// Opens the controlling terminal and checks that terminfo can drive it;
    /// when not, says why in one line on standard error and ends with status 1.
    /// Writes nothing to the terminal: it is taken over at the first show or key read.
    CursesTerminal();
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    void show(const ScreenModel& screen) override;
    std::optional<ConsoleKey> waitForKey() override;
    void discardKeys() override;
    void handBack() override;
    [[noreturn]] void exitProcess(int status) override;

private:
    void takeOver();
    void setUpColours();
    void paint();
    void paintCell(int column, int row, const Cell& cell);
    void paintTooSmall();
    void paintOnMainScreen();
    void putCellOnMainScreen(const Cell& cell);
    void sleepUntilInput(const sigset_t& awake);
    bool skipEscapeSequence();

    std::FILE* tty = nullptr;
    screen* curses = nullptr;
    bool unicode = false;
    bool handedBack = false;
    ColourSupport colours = ColourSupport::None;
    ScreenModel shown;
    unsigned bellsRung = 0;
};
