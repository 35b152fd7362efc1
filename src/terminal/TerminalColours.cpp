/*
 * Turns a cell's colours and attributes into the look a terminal can show, folding bright colours
 * into bold and colour into reverse when the terminal offers fewer.
 */
#include "terminal/TerminalColours.hpp"

#include "console/Colours.hpp"

namespace {
constexpr int Bright = 8;
}  // namespace

ColourSupport colourSupport(int colours, bool canSetColours) {
    // Fewer than 8 colours counts as none; 8 to 15 gives Eight, 16 or more gives Sixteen.
    if (!canSetColours || colours < 8) return ColourSupport::None;
    return colours < 16 ? ColourSupport::Eight : ColourSupport::Sixteen;
}

CellLook cellLook(const Cell& cell, ColourSupport support) {
    CellLook look;
    look.blink = (cell.attributes & Blink) != 0;
    look.reverse = (cell.attributes & Reverse) != 0;
    int foreground = ansiColour(cell.foreground);
    switch (support) {
    case ColourSupport::None:
        look.bold = foreground >= Bright;
        // A non-zero background flips reverse, so a reversed cell with one shows plain.
        look.reverse = look.reverse != (cell.background != 0);
        break;
    case ColourSupport::Eight:
        look.bold = foreground >= Bright;
        // E.g. foreground 12 shows as bold colour 4.
        look.foreground = static_cast<std::int8_t>(foreground % Bright);
        look.background = static_cast<std::int8_t>(ansiColour(cell.background));
        break;
    case ColourSupport::Sixteen:
        look.foreground = static_cast<std::int8_t>(foreground);
        look.background = static_cast<std::int8_t>(ansiColour(cell.background));
        break;
    }
    return look;
}
