#pragma once

#include "console/KeyCodes.hpp"
#include "console/ScreenModel.hpp"
#include "document/Document.hpp"

/// Where the view stands. Row r of the page shows slot `topIndex` + r.
struct ViewerState {
    using Index = Document::Index;

    Index topIndex = 0;
    /// `topIndex` at the last drawn page; -1 matches no view, so the first pass draws.
    Index lastDrawnTop = -1;
    bool quitRequested = false;
    /// The rows of a page: the screen's, less the key help's.
    int pageRows = ScreenModel::FullRows - 1;
    /// In a window narrower than the PC's screen: the columns it shows, and
    /// how many of the screen's columns lie left of them.
    int windowColumns = ScreenModel::Columns;
    int firstColumn = 0;
};

/// Applies `key` to the view: moves, jumps to a mark, or asks to quit.
void applyKey(ViewerState& state, ConsoleKey key, const Document& document);
