#pragma once

#include "console/ScreenModel.hpp"

#include <string>

/// The 80 bytes of row `row`, as a person reads them.
std::string rowText(const ScreenModel& screen, int row);

/// Row `row`'s text with trailing blanks cut, for short expectations.
std::string rowTrimmed(const ScreenModel& screen, int row);

/// One hex digit per cell: the foreground colour of each of the row's 80 cells.
std::string rowColours(const ScreenModel& screen, int row);

/// One digit per cell: the background colour of each of the row's 80 cells.
std::string rowBackgrounds(const ScreenModel& screen, int row);

/// `count` copies of `digit`, to spell expected colour runs.
std::string run(char digit, int count);
