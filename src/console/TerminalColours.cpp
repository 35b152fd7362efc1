#include "console/TerminalColours.hpp"

#include <array>

namespace {

constexpr std::array<int, 8> ansiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int Bright = 8;
constexpr int Backgrounds = 8;

// Pairs are numbered foreground * 8 + background, turned so that light grey on
// black (7 * 8 + 0) lands on pair 0, which curses reserves for the default colours.
constexpr int NormalPair = 7 * Backgrounds;

}  // namespace

ColourSupport colourSupport(bool hasColours, int colours, int pairs) {
    if (!hasColours || colours < 8 || pairs < pairCount(ColourSupport::Eight)) return ColourSupport::None;
    if (colours < 16 || pairs < pairCount(ColourSupport::Sixteen)) return ColourSupport::Eight;
    return ColourSupport::Sixteen;
}

int ansiColour(int pcColour) { return ansiOfPc[pcColour % 8] + (pcColour >= Bright ? Bright : 0); }

int pairCount(ColourSupport support) {
    switch (support) {
    case ColourSupport::None: return 1;
    case ColourSupport::Eight: return 8 * Backgrounds;
    case ColourSupport::Sixteen: return 16 * Backgrounds;
    }
    return 1;
}

CellLook cellLook(const Cell& cell, ColourSupport support) {
    CellLook look;
    look.blink = cell.blink;
    int foreground = ansiColour(cell.foreground);
    int background = ansiColour(cell.background);
    switch (support) {
    case ColourSupport::None:
        look.bold = foreground >= Bright;
        look.reverse = cell.background != 0;
        break;
    case ColourSupport::Eight:
        look.bold = foreground >= Bright;
        look.pair = ((foreground % Bright) * Backgrounds + background) ^ NormalPair;
        break;
    case ColourSupport::Sixteen: look.pair = (foreground * Backgrounds + background) ^ NormalPair; break;
    }
    return look;
}

PairColours pairColours(int pair) {
    int combined = pair ^ NormalPair;
    return {combined / Backgrounds, combined % Backgrounds};
}
