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
    default: break;
    }
}

// The keys a reader of Linux pagers reaches for, as the PC keys they stand
// for: j and k for Down and Up, Space, f and b for the pages, g, <, G and >
// for the first and the last page. 0 for any other character.
std::uint8_t pagerKeyScan(std::uint8_t code) {
    switch (code) {
    case 'j': return ScanDown;
    case 'k': return ScanUp;
    case ' ':
    case 'f': return ScanPgDn;
    case 'b': return ScanPgUp;
    case 'g':
    case '<': return ScanHome;
    case 'G':
    case '>': return ScanEnd;
    default: return 0;
    }
}

// A digit jumps to its mark, 0 to the top. The mark's own slot, the first
// line after the mark, stays just above the page. Esc quits, and so does q
// where the pager keys work.
void applyCharacterKey(ViewerState& state, std::uint8_t code, const Document& document) {
    if (code == KeyEsc || (state.pagerKeys && code == KeyQuit)) {
        state.quitRequested = true;
        return;
    }
    if (std::uint8_t scan = state.pagerKeys ? pagerKeyScan(code) : 0) return applyMove(state, document, scan);
    if (code < KeyDigit0 || code > KeyDigit9) return;
    int mark = code - KeyDigit0;
    if (mark <= document.markCount) state.topIndex = document.marks[mark];
}

}  // namespace

void applyKey(ViewerState& state, ConsoleKey key, const Document& document) {
    if (key.code == KeyExtended) {
        applyMove(state, document, key.scan);
    } else {
        applyCharacterKey(state, key.code, document);
    }
}
