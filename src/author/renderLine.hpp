#pragma once

#include "console/ScreenModel.hpp"
#include "document/Document.hpp"

#include <vector>

/// One row of an exported line: its cells from column 1, trailing blanks cut.
using ExportedRow = std::vector<Cell>;

/// What the viewer shows of one line, in its runs and colours, drawn by the
/// viewer's own rules on a screen of its own: a backspace steps back and the
/// next character overwrites, a bell rings nothing, control bytes show their
/// glyphs. A line feed continues the line on a new row in the same column,
/// as on the screen; the blank row the screen adds after a line of exactly
/// 80 characters is left out.
std::vector<ExportedRow> renderLine(const LineText& line, LineStyle style);

/// Whether drawing `line` fills the last row it reaches up to column 80, so
/// that the screen moves on to the next row and a blank row follows it.
bool fillsItsLastRow(const LineText& line);
