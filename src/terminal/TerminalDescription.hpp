#pragma once

// What terminfo says about the terminal Velor runs on: the sequences that
// draw and the strings its keys send. Read once at start-up; every sequence
// Velor sends to the terminal comes from here, but for the modes it sets on
// purpose. A sequence the terminal lacks is empty; padding is already removed.

#include "console/KeyCodes.hpp"

#include <array>
#include <string>
#include <vector>

struct TerminalDescription {
    // Plain sequences.
    std::string clearScreen;       // clear: every cell blank, cursor home
    std::string clearToEndOfLine;  // el
    std::string attributesOff;     // sgr0
    std::string bold;
    std::string blink;
    std::string reverse;            // rev
    std::string lineDrawingOn;      // smacs
    std::string lineDrawingOff;     // rmacs
    std::string enableLineDrawing;  // enacs
    std::string carriageReturn;     // cr
    std::string cursorDown;         // cud1
    std::string cursorUp;           // cuu1
    std::string cursorLeft;         // cub1
    std::string cursorHome;         // home
    std::string scrollForward;      // ind
    std::string scrollReverse;      // ri
    std::string ringBell;           // bel
    std::string enterFullScreen;    // smcup: the alternate screen
    std::string leaveFullScreen;    // rmcup
    std::string keypadOn;           // smkx: keys send the strings below
    std::string keypadOff;          // rmkx
    std::string cursorNormal;       // cnorm
    std::string originalColours;    // op

    // Sequences with parameters, as terminfo writes them; see expandSequence.
    std::string cursorAddress;  // cup (row, column), from 0
    std::string columnAddress;  // hpa (column), from 0
    std::string rowAddress;     // vpa (row), from 0
    std::string cursorRight;    // cuf (count)
    std::string scrollRegion;   // csr (top, bottom), from 0
    std::string setForeground;  // setaf (ANSI colour)
    std::string setBackground;  // setab (ANSI colour)

    bool autoMargin = false;        // am: writing the last column wraps
    bool eatsNewline = false;       // xenl: ... but only at the next character
    bool backColourErase = false;   // bce: erasing fills with the current background
    bool moveInAttributes = false;  // msgr: moving is safe with bold, blink or reverse on
    int colourCount = 0;            // colors; 0 without colour
    int rowCount = 0;               // lines, for when the terminal cannot tell its size
    int columnCount = 0;            // cols

    /// The character that shows each VT100 line-drawing letter ('q', 'x',
    /// 'l'...) inside smacs and rmacs, 0 where the terminal has none (acsc).
    std::array<char, 128> lineDrawing{};

    /// The strings the terminal's keys send, with the PC key each stands for.
    struct KeyString {
        std::string sequence;
        ConsoleKey key;
    };
    std::vector<KeyString> keys;
};

/// `pattern`, a terminfo sequence with parameters, filled with `first` and
/// `second`; padding removed.
std::string expandSequence(const std::string& pattern, int first, int second = 0);
