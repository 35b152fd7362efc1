#include "viewer/ViewerState.hpp"

#include "console/KeyCodes.hpp"

#include <algorithm>

namespace {

using Index = ViewerState::Index;

// The top of the last page, which shows the last line on the row before the
// last and the empty slot after it on the last. A document shorter than a
// page has only the first.
Index lastPageTop(const ViewerState& state, const Document& document) {
    return static_cast<Index>(std::max(0, document.endIndex - state.pageRows));
}

// Moves the view as the key with scan code `scan` does.
void applyMove(ViewerState& state, const Document& document, std::uint8_t scan) {
    Index& top = state.topIndex;
    int page = state.pageRows;
    switch (scan) {
    case ScanUp:
        if (top > 0) --top;
        break;
    case ScanDown:
        if (top < document.endIndex - page) ++top;
        break;
    case ScanPgUp: top = static_cast<Index>(std::max(0, top - page)); break;
    // Only a greater result is pulled back, so PgDn after a jump past the last
    // page brings the view back up to it.
    case ScanPgDn: top = std::min(static_cast<Index>(top + page), lastPageTop(state, document)); break;
    case ScanHome: top = 0; break;
    case ScanEnd: top = lastPageTop(state, document); break;
    // Across, half a window at a time, only where the window is narrower
    // than the PC's screen.
    case ScanLeft: state.firstColumn = std::max(0, state.firstColumn - state.windowColumns / 2); break;
    case ScanRight:
        state.firstColumn =
            std::min(state.firstColumn + state.windowColumns / 2, ScreenModel::Columns - state.windowColumns);
        break;
    default: break;
    }
}

// A digit jumps to its mark, 0 to the top. The mark's own slot, the first
// line after the mark, stays just above the page. Esc quits; every other
// character does nothing.
void applyCharacterKey(ViewerState& state, std::uint8_t code, const Document& document) {
    if (code == KeyEsc) {
        state.quitRequested = true;
        return;
    }
    if (code < KeyDigit0 || code > KeyDigit9) return;
    int mark = code - KeyDigit0;
    if (mark <= document.markCount) state.topIndex = document.marks[mark];
}

}  // namespace

[[gnu::hot]] void applyKey(ViewerState& state, ConsoleKey key, const Document& document) {
    if (key.code == KeyExtended) {
        applyMove(state, document, key.scan);
    } else {
        applyCharacterKey(state, key.code, document);
    }
}
