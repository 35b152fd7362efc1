#pragma once

#include "console/ScreenModel.hpp"

/// How many colours a terminal can show a cell in.
enum class ColourSupport {
    None,     // attributes only
    Eight,    // bright foregrounds as bold on the base colour
    Sixteen,  // bright foregrounds as colours 8 to 15
};

/// What the terminal offers: `colours` and colour `pairs` as terminfo reports them.
ColourSupport colourSupport(bool hasColours, int colours, int pairs);

/// The ANSI index of PC colour 0..15: the PC counts blue, green, cyan, red where
/// ANSI counts red, green, yellow, blue.
int ansiColour(int pcColour);

/// How one cell's colours reach the terminal: a colour pair and attributes.
struct CellLook {
    int pair = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;

    bool operator==(const CellLook&) const = default;
};

CellLook cellLook(const Cell& cell, ColourSupport support);

/// The number of colour pairs `cellLook` uses: pairs 0 to pairCount - 1.
int pairCount(ColourSupport support);

/// The ANSI foreground and background of colour pair `pair`. Pair 0, the
/// terminal's default pair, is light grey on black, the PC's normal colours.
struct PairColours {
    int foreground;
    int background;
};
PairColours pairColours(int pair);
