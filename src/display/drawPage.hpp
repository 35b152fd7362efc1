#pragma once

#include "console/Console.hpp"
#include "console/LineWriter.hpp"
#include "document/Document.hpp"

#include <string_view>

/// The key help on the last row: 79 characters, so that the cursor stays in
/// column 80.
inline constexpr std::string_view statusText =
    "Key: <num> - goto mark #<num>  <Up,Down,etc..> - move in document  <esc> - Quit";

/// Draws every row of the console's screen but the last from slot `topIndex`
/// + 1 on, each line in the colours of its style, then the status line on the
/// last row. Rows keep the background in force; the page ends with foreground
/// 7 on background 0 and the cursor in column 80 of the last row. Can end the
/// program (break), as every console write can.
void drawPage(Console& console, const Document& document, Document::Index topIndex);

/// The key help in light grey on blue on row `row`, leaving background 0 in
/// force. Can end the program (break).
void drawStatusLine(Console& console, int row);

/// Writes `text` at the cursor run by run, each in the colour its `style`
/// gives it.
void drawLine(LineWriter& writer, std::string_view text, LineStyle style);

/// Where a `StyleOne` line turns from white to dark grey: the position of its
/// first "." or ",", 0 when it has neither.
int splitPosition(std::string_view text);
