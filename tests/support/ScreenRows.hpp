#pragma once

#include "console/CellGrid.hpp"
#include "console/ScreenModel.hpp"

#include <string>

/// The bytes of code page 437 that row `row` of the PC screen shows, as a
/// person reads them.
std::string rowText(const CellGrid& screen, int row);
std::string rowText(const ScreenModel& screen, int row);

/// Row `row`'s text with trailing blanks cut, for short expectations.
std::string rowTrimmed(const CellGrid& screen, int row);
std::string rowTrimmed(const ScreenModel& screen, int row);

/// One hex digit per cell: the foreground colour of each of the row's cells.
std::string rowColours(const ScreenModel& screen, int row);
std::string rowColours(const CellGrid& screen, int row);

/// One digit per cell: the background colour of each of the row's cells.
std::string rowBackgrounds(const ScreenModel& screen, int row);
std::string rowBackgrounds(const CellGrid& screen, int row);

/// Row `row` of any screen in UTF-8, a wide character once, clusters whole,
/// trailing blanks cut.
std::string rowUtf8(const CellGrid& screen, int row);

/// `count` copies of `digit`, to spell expected colour runs.
std::string run(char digit, int count);
