#pragma once

#include "console/CellGrid.hpp"

#include <cstdint>

/// How many colours a terminal can show a cell in.
enum class ColourSupport {
    None,     // attributes only
    Eight,    // bright foregrounds as bold on the base colour
    Sixteen,  // bright foregrounds as colours 8 to 15
};

/// What a terminal offers with `colours` colours (terminfo's colors; 0 for
/// none) and, only with both, sequences to set the foreground and background.
ColourSupport colourSupport(int colours, bool canSetColours);

inline constexpr std::int8_t DefaultColour = -1;

/// How a cell looks on the terminal: ANSI colours (DefaultColour for the
/// terminal's own) and attributes.
struct CellLook {
    std::int8_t foreground = DefaultColour;
    std::int8_t background = DefaultColour;
    bool bold = false;
    bool blink = false;
    bool reverse = false;

    bool operator==(const CellLook&) const = default;
};

/// The look of `cell`. Without colour, bright shows as bold and a background
/// other than black as reverse (and a reversed cell the other way round).
CellLook cellLook(const Cell& cell, ColourSupport support);
