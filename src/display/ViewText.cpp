#include "display/ViewText.hpp"

#include "codepage/CharacterWidth.hpp"
#include "codepage/Utf8.hpp"
#include "console/Colours.hpp"

#include <algorithm>
#include <utility>

namespace {

// clang-format off
constexpr std::string_view helpLines[] = {
    "Velor: the keys                                        any key goes back",
    "",
    "  Down, j, Enter     a line forward        Up, k, y       a line back",
    "  PgDn, Space, f     a page forward        PgUp, b        a page back",
    "  d, u               half a page forward or back",
    "  Home, g, <         the first page        End, G, >      the last page",
    "  Right, Left        half a window across, for lines longer than the window",
    "  1 to 9             to that mark          0              the first page",
    "  /text, ?text       search forward, back  n, N           next match, match before",
    "  =                  the document's name, size and reading",
    "  h, F1              this help             q, Esc         end Velor",
    "  Ctrl+C             stop a long read or search; anywhere else, end Velor",
    "",
    "Marker lines begin with ~ and are never shown; each sets what follows it:",
    "  ~F1~ to ~F15~      the lines after it in that colour",
    "  ~CHARTBEGIN~       a chart in five coloured columns; ^ or _ first: a heading",
    "  ~DESBEGIN~         a description: 15 columns red, the rest light blue",
    "  ~DISBEGIN~         a distribution: 44 columns green, the rest red",
    "  ~ONE~              white up to the first full stop or comma, then dark grey",
    "  ~CHARTEND~ ~DESEND~ ~DISEND~   back to the style before the section",
    "  ~MARK~             a mark: the digit keys jump to the first nine",
};
// clang-format on

struct Shown {
    char32_t character;
    int width;  // 0: a combining mark, left out
};

// What a character shows as: "?" for one no terminal shows, nothing for a
// combining mark.
Shown shownAs(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return {c, 1};
    CharacterKind kind = c < 0x20 ? CharacterKind::Unshowable : characterKind(c);
    if (kind == CharacterKind::Combining) return {c, 0};
    if (kind == CharacterKind::Unshowable) return {U'?', 1};
    return {c, kind == CharacterKind::Wide ? 2 : 1};
}

// Takes the next character off the front of `text`; an invalid byte of
// UTF-8 is "?".
Shown takeShown(std::string_view& text) {
    auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x80) {
        text.remove_prefix(1);
        return byte >= 0x20 && byte < 0x7F ? Shown{byte, 1} : shownAs(byte);
    }
    Utf8Character next = decodeUtf8(text);
    text.remove_prefix(next.length);
    return shownAs(next.valid ? next.character : U'?');
}

Shown takeShown(std::u32string_view& text) {
    char32_t c = text[0];
    text.remove_prefix(1);
    return shownAs(c);
}

bool printableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}
bool printableAscii(std::u32string_view) { return false; }

template <typename Text>
[[gnu::hot]] int widthOf(Text text) {
    if (printableAscii(text)) return static_cast<int>(text.size());
    int width = 0;
    while (!text.empty()) width += takeShown(text).width;
    return width;
}

// `text` less the characters at its front that take up `columns` columns.
template <typename Text>
Text withoutFirst(Text text, int columns) {
    while (columns > 0 && !text.empty()) columns -= takeShown(text).width;
    return text;
}

// Puts cells into a row only where they differ from what it holds, so that
// a row drawn again as it was keeps its key and the painter passes over it:
// the status row is drawn at every key, and mostly says what it said.
class RowUpdate {
public:
    RowUpdate(CellGrid& grid, int row) : grid(grid), row(row), held(std::as_const(grid).row(row)) {}

    void put(int column, const Cell& cell) { set(column, wordOf(cell)); }
    /// Blanks in `look` from `column` to `last`.
    void blanks(int column, int last, const Cell& look) {
        std::uint64_t word = wordOf(look);
        for (; column <= last; ++column) set(column, word);
    }
    /// `text` from `column` on, as far as it fits up to `last`; returns the column after it.
    template <typename Text>
    [[gnu::hot]] int text(int column, int last, Text text, const Cell& look) {
        std::uint64_t lookOnly = lookWord(look);
        while (!text.empty()) {
            // Printable ASCII, most of a status row, is one cell a byte.
            if (auto byte = static_cast<char32_t>(text[0]); byte >= 0x20 && byte < 0x7F) {
                if (column > last) break;
                set(column++, withCharacter(lookOnly, byte));
                text.remove_prefix(1);
                continue;
            }
            Shown shown = takeShown(text);
            if (shown.width == 0) continue;
            if (column + shown.width - 1 > last) break;
            Cell cell = look;
            cell.character = shown.character;
            if (shown.width == 2) {
                cell.attributes |= WideStart;
                put(column, cell);
                cell.attributes ^= WideStart | WideEnd;
            }
            put(column + shown.width - 1, cell);
            column += shown.width;
        }
        return column;
    }
    /// `text` in `room` columns from `column`: where it is wider, its end,
    /// after a "<" that says the start is cut.
    template <typename Text>
    int end(int column, int room, Text text, const Cell& look) {
        int width = widthOf(text);
        int last = column + room - 1;
        if (width <= room) return this->text(column, last, text, look);
        if (room < 1) return column;
        Cell cut = look;
        cut.character = U'<';
        put(column, cut);
        return this->text(column + 1, last, withoutFirst(text, width - (room - 1)), look);
    }

private:
    // Each cell as one word: the row is gone over at every key. Only the
    // cells that change count as changed, so that the row's next key is made
    // from them alone.
    [[gnu::always_inline]] void set(int column, std::uint64_t word) {
        if (wordOf(held[column - 1]) == word) return;
        putWord(&grid.cellToChange(column, row), word);
    }

    CellGrid& grid;
    int row;
    const Cell* held;
};

const Cell statusLook{U' ', LightGrey, Blue, 0};
const Cell plainLook{U' ', LightGrey, Black, 0};

}  // namespace

int displayWidth(std::string_view text) { return widthOf(text); }

namespace {

// The name, a gap of three, the right side and a blank after it. The right
// side is the position, a gap of three and the keys; what does not fit
// goes: the keys, then the long form of the position.
StatusLayout layOut(int width, const StatusText& status) {
    StatusLayout layout;
    int leftWidth = widthOf(status.left);
    auto fits = [&](int rightWidth, int leftPart) {
        return 1 + leftPart + (leftPart > 0 ? 3 : 0) + rightWidth + 1 <= width;
    };
    int positionWidth = widthOf(status.position);
    layout.rightWidth = positionWidth + 3 + widthOf(status.keys);
    if (!fits(layout.rightWidth, leftWidth)) {
        layout.withKeys = false;
        layout.rightWidth = positionWidth;
    }
    // A name shortened below eight columns says too little: then the
    // position shows in short.
    if (!fits(layout.rightWidth, status.message ? leftWidth : std::min(leftWidth, 8))) {
        layout.longPosition = false;
        layout.rightWidth = status.message ? 0 : widthOf(status.shortPosition);
    }
    if (!fits(layout.rightWidth, 0)) layout.rightWidth = 0;
    layout.leftRoom = std::max(0, width - 2 - (layout.rightWidth > 0 ? layout.rightWidth + 3 : 0));
    layout.right = width - layout.rightWidth;
    return layout;
}

std::string_view positionShown(const StatusText& status, const StatusLayout& layout) {
    if (layout.longPosition) return status.position;
    return status.message ? std::string_view{} : status.shortPosition;
}

void restCursor(CellGrid& grid, const StatusText& status, int after) {
    grid.cursorRow = grid.rows();
    grid.cursorColumn = status.message ? std::min(after, grid.columns()) : 1;
}

// Returns the column after the name or message.
int drawLaidOut(CellGrid& grid, const StatusText& status, const StatusLayout& layout) {
    int width = grid.columns();
    RowUpdate update(grid, grid.rows());
    update.put(1, statusLook);
    int after = status.message ? update.text(2, 1 + layout.leftRoom, status.left, statusLook)
                               : update.end(2, layout.leftRoom, status.left, statusLook);
    if (layout.rightWidth > 0) {
        update.blanks(after, layout.right - 1, statusLook);
        int column = update.text(layout.right, width, positionShown(status, layout), statusLook);
        if (layout.withKeys) {
            update.blanks(column, column + 2, statusLook);
            column = update.text(column + 3, width, status.keys, statusLook);
        }
        update.blanks(column, width, statusLook);
    } else {
        update.blanks(after, width, statusLook);
    }
    return after;
}

}  // namespace

void drawStatusRow(CellGrid& grid, const StatusText& status) {
    int after = drawLaidOut(grid, status, layOut(grid.columns(), status));
    restCursor(grid, status, after);
}

// Where the row holds what was drawn last, and all but the position is as
// it was, the row is laid out as it was: only the position goes again.
[[gnu::hot]] void StatusRow::draw(CellGrid& grid, const StatusText& status) {
    int row = grid.rows();
    int positionWidth = widthOf(status.position);
    int shortWidth = widthOf(status.shortPosition);
    bool asDrawn = grid.peekRowKey(row) == drawnKey && grid.rows() == rows && grid.columns() == columns &&
                   status.message == message && positionWidth == lastPositionWidth && shortWidth == lastShortWidth &&
                   status.left == left && status.keys == keys;
    if (asDrawn) {
        if (layout.rightWidth > 0) {
            RowUpdate update(grid, row);
            update.text(layout.right, grid.columns(), positionShown(status, layout), statusLook);
        }
    } else {
        layout = layOut(grid.columns(), status);
        afterLeft = drawLaidOut(grid, status, layout);
        rows = grid.rows();
        columns = grid.columns();
        message = status.message;
        lastPositionWidth = positionWidth;
        lastShortWidth = shortWidth;
        left = status.left;
        keys = status.keys;
    }
    restCursor(grid, status, afterLeft);
    drawnKey = grid.peekRowKey(row);
}

void drawPromptRow(CellGrid& grid, std::u32string_view prompt, std::u32string_view typed, std::size_t cursor) {
    int row = grid.rows();
    int width = grid.columns();
    std::u32string before = std::u32string(prompt) + std::u32string(typed.substr(0, cursor));
    RowUpdate update(grid, row);
    // The cursor stays in the row: the text before it shows its end.
    int column = update.end(1, width - 1, std::u32string_view(before), plainLook);
    grid.cursorRow = row;
    grid.cursorColumn = std::min(column, width);
    column = update.text(column, width, typed.substr(cursor), plainLook);
    update.blanks(column, width, plainLook);
}

void drawHelpPage(CellGrid& grid) {
    for (int row = 1; row < grid.rows(); ++row) {
        auto index = static_cast<std::size_t>(row - 1);
        std::string_view line = index < std::size(helpLines) ? helpLines[index] : std::string_view{};
        Cell look{U' ', static_cast<std::uint8_t>(index == 0 ? White : LightGrey), Black, 0};
        RowUpdate update(grid, row);
        int column = update.text(1, grid.columns(), line, look);
        update.blanks(column, grid.columns(), plainLook);
    }
}
