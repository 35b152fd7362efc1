#include "display/ViewText.hpp"

#include "codepage/CharacterWidth.hpp"
#include "codepage/Utf8.hpp"
#include "console/Colours.hpp"

#include <algorithm>
#include <vector>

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

struct Placed {
    char32_t character;
    int width;
};

// A character and its width appended to `placed`; one no terminal shows as
// itself is "?", a combining mark is left out.
void place(char32_t c, std::vector<Placed>& placed) {
    if (c >= 0x20 && c < 0x7F) {
        placed.push_back({c, 1});
        return;
    }
    CharacterKind kind = c < 0x20 ? CharacterKind::Unshowable : characterKind(c);
    if (kind == CharacterKind::Combining) return;
    if (kind == CharacterKind::Unshowable) c = U'?';
    placed.push_back({c, kind == CharacterKind::Wide ? 2 : 1});
}

std::vector<Placed> charactersOf(std::u32string_view text) {
    std::vector<Placed> placed;
    placed.reserve(text.size());
    for (char32_t c : text) place(c, placed);
    return placed;
}

// The characters of UTF-8 `text` appended to `placed`; an invalid byte is "?".
void appendUtf8(std::string_view text, std::vector<Placed>& placed) {
    placed.reserve(placed.size() + text.size());
    while (!text.empty()) {
        if (static_cast<unsigned char>(text[0]) < 0x80) {
            place(static_cast<char32_t>(text[0]), placed);
            text.remove_prefix(1);
            continue;
        }
        Utf8Character next = decodeUtf8(text);
        place(next.valid ? next.character : U'?', placed);
        text.remove_prefix(next.length);
    }
}

std::vector<Placed> charactersOf(std::string_view text) {
    std::vector<Placed> placed;
    appendUtf8(text, placed);
    return placed;
}

int widthOf(const std::vector<Placed>& placed) {
    int width = 0;
    for (const Placed& p : placed) width += p.width;
    return width;
}

// Writes `placed` from `column` on, at most up to `last`; returns the column after.
int write(CellGrid& grid, int row, int column, int last, const std::vector<Placed>& placed, const Cell& look) {
    Cell* cells = grid.row(row);
    for (const Placed& p : placed) {
        if (column + p.width - 1 > last) break;
        Cell cell = look;
        cell.character = p.character;
        if (p.width == 2) {
            cell.attributes |= WideStart;
            cells[column - 1] = cell;
            cell.attributes ^= WideStart | WideEnd;
            cells[column] = cell;
        } else {
            cells[column - 1] = cell;
        }
        column += p.width;
    }
    return column;
}

// The end of `placed` that fits in `width` columns, after a "<" that says
// the start is cut.
std::vector<Placed> tail(const std::vector<Placed>& placed, int width) {
    if (widthOf(placed) <= width) return placed;
    std::vector<Placed> kept;
    int taken = 1;
    for (auto it = placed.rbegin(); it != placed.rend() && taken + it->width <= width; ++it) {
        kept.insert(kept.begin(), *it);
        taken += it->width;
    }
    kept.insert(kept.begin(), Placed{U'<', 1});
    return kept;
}

const Cell statusLook{U' ', LightGrey, Blue, 0};

void clearRow(CellGrid& grid, int row, const Cell& look) { std::fill_n(grid.row(row), grid.columns(), look); }

}  // namespace

int displayWidth(std::string_view text) { return widthOf(charactersOf(text)); }

void drawStatusRow(CellGrid& grid, const StatusText& status) {
    int row = grid.rows();
    int width = grid.columns();
    clearRow(grid, row, statusLook);
    std::vector<Placed> left = charactersOf(status.left);
    std::vector<Placed> right = charactersOf(status.position);
    appendUtf8("   ", right);
    appendUtf8(status.keys, right);
    // The name, a gap of three, the right side and a blank after it; what
    // does not fit goes: the keys, then the long form of the position.
    auto fits = [&](const std::vector<Placed>& side, int leftWidth) {
        return 1 + leftWidth + (leftWidth > 0 ? 3 : 0) + widthOf(side) + 1 <= width;
    };
    if (!fits(right, widthOf(left))) right = charactersOf(status.position);
    // A name shortened below eight columns says too little: then the
    // position shows in short.
    if (!fits(right, status.message ? widthOf(left) : std::min(widthOf(left), 8))) {
        right = status.message ? std::vector<Placed>{} : charactersOf(status.shortPosition);
    }
    if (!fits(right, 0)) right.clear();
    int rightWidth = widthOf(right);
    int leftRoom = std::max(0, width - 2 - (rightWidth > 0 ? rightWidth + 3 : 0));
    std::vector<Placed> shown = status.message ? left : tail(left, leftRoom);
    int after = write(grid, row, 2, 1 + leftRoom, shown, statusLook);
    if (rightWidth > 0) write(grid, row, width - rightWidth, width, right, statusLook);
    grid.cursorRow = row;
    grid.cursorColumn = status.message ? std::min(after, width) : 1;
}

void drawPromptRow(CellGrid& grid, std::u32string_view prompt, std::u32string_view typed, std::size_t cursor) {
    int row = grid.rows();
    int width = grid.columns();
    clearRow(grid, row, Cell{U' ', LightGrey, Black, 0});
    std::vector<Placed> before = charactersOf(std::u32string(prompt) + std::u32string(typed.substr(0, cursor)));
    std::vector<Placed> rest = charactersOf(typed.substr(cursor));
    // The cursor stays in the row: the text before it shows its end.
    std::vector<Placed> shown = tail(before, width - 1);
    int column = write(grid, row, 1, width, shown, Cell{U' ', LightGrey, Black, 0});
    grid.cursorRow = row;
    grid.cursorColumn = std::min(column, width);
    write(grid, row, column, width, rest, Cell{U' ', LightGrey, Black, 0});
}

void drawHelpPage(CellGrid& grid) {
    for (int row = 1; row < grid.rows(); ++row) {
        clearRow(grid, row, Cell{U' ', LightGrey, Black, 0});
        auto index = static_cast<std::size_t>(row - 1);
        if (index >= std::size(helpLines)) continue;
        Cell look{U' ', static_cast<std::uint8_t>(index == 0 ? White : LightGrey), Black, 0};
        write(grid, row, 1, grid.columns(), charactersOf(helpLines[index]), look);
    }
}
