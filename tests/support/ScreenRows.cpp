#include "support/ScreenRows.hpp"

namespace {
constexpr char hexDigits[] = "0123456789abcdef";
}

std::string rowText(const ScreenModel& screen, int row) {
    std::string text;
    for (int column = 1; column <= ScreenModel::Columns; ++column)
        text += static_cast<char>(screen.cell(column, row).byte);
    return text;
}

std::string rowTrimmed(const ScreenModel& screen, int row) {
    std::string text = rowText(screen, row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string rowColours(const ScreenModel& screen, int row) {
    std::string colours;
    for (int column = 1; column <= ScreenModel::Columns; ++column)
        colours += hexDigits[screen.cell(column, row).foreground];
    return colours;
}

std::string rowBackgrounds(const ScreenModel& screen, int row) {
    std::string colours;
    for (int column = 1; column <= ScreenModel::Columns; ++column)
        colours += hexDigits[screen.cell(column, row).background];
    return colours;
}

std::string run(char digit, int count) { return std::string(static_cast<std::size_t>(count), digit); }
