/*
 * Turns a terminal's reported colour count into a support level, and a screen cell's PC colours
 * into the ANSI colours and attributes it is drawn with. cellLook reorders colours through
 * ansiColour, then lowers them to what the level allows.
 */
#include "console/TerminalColours.hpp"

#include <array>

namespace {

constexpr std::array<int, 8> ansiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int Bright = 8;

}  // namespace

ColourSupport colourSupport(int colours, bool canSetColours) {
    if (!canSetColours || colours < 8) return ColourSupport::None;
    return colours < 16 ? ColourSupport::Eight : ColourSupport::Sixteen;
}

// Bright PC colours keep their offset of 8: PC 12 gives ansiOfPc[4] = 1, plus 8, so ANSI 9.
int ansiColour(int pcColour) { return ansiOfPc[pcColour % 8] + (pcColour >= Bright ? Bright : 0); }

CellLook cellLook(const Cell& cell, ColourSupport support) {
    CellLook look;
    look.blink = cell.blink;
    int foreground = ansiColour(cell.foreground);
    switch (support) {
    case ColourSupport::None:
        look.bold = foreground >= Bright;
        look.reverse = cell.background != 0;
        break;
    case ColourSupport::Eight:
        look.bold = foreground >= Bright;
        // With eight colours, a bright foreground becomes its base colour in bold: ANSI 9 is drawn
        // as 1, bold.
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
