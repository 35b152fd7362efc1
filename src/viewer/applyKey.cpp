#include "viewer/ViewerState.hpp"

#include "console/KeyCodes.hpp"
#include "display/drawPage.hpp"

#include <algorithm>

namespace {

// The top of the last page, which shows the last line on row 23 and the empty
// slot after it on row 24. A document shorter than a page has only the first.
std::int16_t lastPageTop(const Document& document) {
    return static_cast<std::int16_t>(std::max(0, document.endIndex - PageRows));
}

void applyExtendedKey(ViewerState& state, const Document& document) {
    std::int16_t& top = state.topIndex;
    switch (state.lastKey.scan) {
    case ScanUp:
        if (top > 0) --top;
        break;
    case ScanDown:
        if (top < document.endIndex - PageRows) ++top;
        break;
    case ScanPgUp: top = static_cast<std::int16_t>(std::max(0, top - PageRows)); break;
    // Only a greater result is pulled back, so PgDn after a jump past the last
    // page brings the view back up to it.
    case ScanPgDn: top = std::min<std::int16_t>(static_cast<std::int16_t>(top + PageRows), lastPageTop(document)); break;
    case ScanHome: top = 0; break;
    case ScanEnd: top = lastPageTop(document); break;
    default: break;
    }
}

// A digit jumps to its mark, 0 to the top. The mark's own slot, the first
// line after the mark, stays just above the page.
void applyCharacterKey(ViewerState& state, const Document& document) {
    std::uint8_t code = state.lastKey.code;
    if (code == KeyEsc) {
        state.quitRequested = true;
        return;
    }
    if (code < KeyDigit0 || code > KeyDigit9) return;
    int mark = code - KeyDigit0;
    if (mark <= document.markCount) state.topIndex = document.marks[mark];
}

}  // namespace

void applyKey(ViewerState& state, const Document& document) {
    if (state.lastKey.code == KeyExtended) {
        applyExtendedKey(state, document);
    } else {
        applyCharacterKey(state, document);
    }
}
