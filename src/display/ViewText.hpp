#pragma once

// The Linux view's words on the screen: the status row at the bottom, and
// the help page.

#include "console/CellGrid.hpp"

#include <cstdint>
#include <string>
#include <string_view>

/// What the status row says. Light grey on blue across the whole row: on
/// the left the document's name (or a message), on the right where the view
/// stands and the keys that matter most. In a narrow window the keys go
/// first, then the name is shortened from its start; where the view stands
/// shows always, in its short form where the long one does not fit. The
/// texts are the caller's, read while the row is drawn.
struct StatusText {
    std::string_view left;           // UTF-8
    std::string_view position;       // "lines 25-48 of 219"
    std::string_view shortPosition;  // "25-48/219", for a narrow window
    std::string_view keys;           // "q quit  / search  h help"
    /// `left` is a message, said whole where it fits: it goes before the
    /// rest, and is cut at its end, not its start.
    bool message = false;
};

/// Draws `status` on the grid's last row. The cursor rests after a message,
/// as after a question; else in the row's first column, the blank before
/// the name, where going back to it after the position changed costs a
/// carriage return.
void drawStatusRow(CellGrid& grid, const StatusText& status);

/// Where the parts of a status row go: it depends on the widths of its
/// texts alone.
struct StatusLayout {
    int leftRoom = 0;  // columns for the name or message, from column 2
    int right = 0;     // where the right side begins
    int rightWidth = 0;
    bool withKeys = true;
    bool longPosition = true;
};

/// The status row as last drawn on a grid, so that drawing it again where
/// only the position's digits changed, as at most keys, puts those alone:
/// the rest of the row is neither read nor written. Its key tells that the
/// row still holds what was drawn.
class StatusRow {
public:
    /// As drawStatusRow.
    void draw(CellGrid& grid, const StatusText& status);

private:
    std::uint64_t drawnKey = 0;
    int rows = 0;
    int columns = 0;
    bool message = false;
    int lastPositionWidth = 0;
    int lastShortWidth = 0;
    std::string left;
    std::string keys;
    StatusLayout layout;
    int afterLeft = 1;
};

/// Draws a prompt on the last row: `prompt` and what is typed, the cursor
/// `cursor` characters into the typed text, its end shown when too long.
void drawPromptRow(CellGrid& grid, std::u32string_view prompt, std::u32string_view typed, std::size_t cursor);

/// Draws the help page on every row but the last: the keys, and what each
/// marker does, one line each.
void drawHelpPage(CellGrid& grid);

/// The columns `text` (UTF-8) takes.
int displayWidth(std::string_view text);
