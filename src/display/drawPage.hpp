#pragma once

#include "console/Console.hpp"
#include "document/Document.hpp"

#include <cstdint>
#include <string_view>

inline constexpr int PageRows = 24;
inline constexpr int StatusRow = 25;

/// The key help on row 25: 79 characters, so that the cursor stays in column 80.
inline constexpr std::string_view statusText =
    "Key: <num> - goto mark #<num>  <Up,Down,etc..> - move in document  <esc> - Quit";

/// Draws rows 1 to 24 from slot `topIndex` + 1 on, each line in the colours of
/// its style, then the status line. Rows keep the background in force; the page
/// ends with foreground 7 on background 0 and the cursor in column 80 of row 25.
/// Can end the program (break), as every console write can.
void drawPage(Console& console, const Document& document, std::int16_t topIndex);

/// The key help in light grey on blue, leaving background 0 in force. Can end
/// the program (break).
void drawStatusLine(Console& console);

/// Writes `text` at the cursor run by run, each in the colour its `style`
/// gives it. Can end the program (break).
void drawLine(Console& console, std::string_view text, LineStyle style);

/// Where a `StyleOne` line turns from white to dark grey: the position of its
/// first "." or ",", 0 when it has neither.
int splitPosition(std::string_view text);
