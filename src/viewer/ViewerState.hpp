#pragma once

#include "console/KeyCodes.hpp"
#include "document/Document.hpp"

#include <cstdint>

/// Where the view stands. Row r of the page shows slot `topIndex` + r.
struct ViewerState {
    std::int16_t topIndex = 0;
    /// `topIndex` at the last drawn page; -1 matches no view, so the first pass draws.
    std::int16_t lastDrawnTop = -1;
    bool quitRequested = false;
    /// The key last read: a character, or 0 and the scan code of a key without one.
    ConsoleKey lastKey{0};
    /// Whether the keys of Linux pagers work too (q, j, k, Space...): when
    /// Velor runs as a Linux command, on a document named on its command
    /// line. Run as the PC program was, every other character does nothing.
    bool pagerKeys = false;
};

/// Applies `state.lastKey` to the view: moves, jumps to a mark, or asks to quit.
void applyKey(ViewerState& state, const Document& document);
