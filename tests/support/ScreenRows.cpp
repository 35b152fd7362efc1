/*
 * Renders one row of a CellGrid as strings that tests can compare: code page 437 bytes, one hex
 * digit of colour per cell, or UTF-8. Columns run from 1 to columns(). The ScreenModel overloads
 * pass their cells() through.
 */
#include "support/ScreenRows.hpp"

#include "codepage/Cp437.hpp"
#include "codepage/Utf8.hpp"

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// PcNul becomes byte 0. A character with no code page 437 byte becomes '?'.
char byteOf(const Cell& cell) {
    if (cell.character == PcNul) return 0;
    return static_cast<char>(unicodeToCp437(cell.character).value_or('?'));
}

}  // namespace

std::string rowText(const CellGrid& screen, int row) {
    std::string text;
    for (int column = 1; column <= screen.columns(); ++column) text += byteOf(screen.at(column, row));
    return text;
}

std::string rowText(const ScreenModel& screen, int row) { return rowText(screen.cells(), row); }

std::string rowTrimmed(const CellGrid& screen, int row) {
    std::string text = rowText(screen, row);
    // In an all-blank row, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string rowTrimmed(const ScreenModel& screen, int row) { return rowTrimmed(screen.cells(), row); }

std::string rowColours(const CellGrid& screen, int row) {
    std::string colours;
    // Each colour value indexes the digit table; for example, 12 gives 'c'.
    for (int column = 1; column <= screen.columns(); ++column) colours += hexDigits[screen.at(column, row).foreground];
    return colours;
}

std::string rowColours(const ScreenModel& screen, int row) { return rowColours(screen.cells(), row); }

std::string rowBackgrounds(const CellGrid& screen, int row) {
    std::string colours;
    for (int column = 1; column <= screen.columns(); ++column) colours += hexDigits[screen.at(column, row).background];
    return colours;
}

std::string rowBackgrounds(const ScreenModel& screen, int row) { return rowBackgrounds(screen.cells(), row); }

std::string rowUtf8(const CellGrid& screen, int row) {
    std::string text;
    for (int column = 1; column <= screen.columns(); ++column) {
        const Cell& cell = screen.at(column, row);
        // The second half of a wide character is skipped, so the character appears once. A cluster
        // cell's character is handed to cluster() to get its whole sequence of code points.
        if (cell.attributes & WideEnd) continue;
        if (cell.attributes & Cluster) {
            for (char32_t c : screen.cluster(cell.character)) appendUtf8(text, c);
        } else {
            // PcNul is written as a space, so the trim below cuts it like any blank.
            appendUtf8(text, cell.character == PcNul ? U' ' : cell.character);
        }
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// For example, run('4', 3) gives "444".
std::string run(char digit, int count) { return std::string(static_cast<std::size_t>(count), digit); }
