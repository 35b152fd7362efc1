#pragma once

#include "document/Document.hpp"

#include <cstdint>

/// Where the view stands. Row r of the page shows slot `topIndex` + r.
struct ViewerState {
    std::int16_t topIndex = 0;
    /// `topIndex` at the last drawn page; -1 matches no view, so the first pass draws.
    std::int16_t lastDrawnTop = -1;
    bool quitRequested = false;
    /// The code last taken from the keyboard; for a key without a character, its scan code.
    std::uint8_t lastKey = 0;
};

/// Whether `lastKey` is a character or the scan code of a key without one.
enum class KeyKind { Character, Extended };

/// Applies `state.lastKey` to the view: moves, jumps to a mark, or asks to quit.
void applyKey(ViewerState& state, const Document& document, KeyKind kind);
