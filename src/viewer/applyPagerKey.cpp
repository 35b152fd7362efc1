/*
 * Turns the Linux view's keys into commands, works out what must be read before each command can
 * act, moves the view, and edits the search prompt. A key goes through commandOf; needOf then says
 * which lines, marks or widths must be known, and the caller reads them. applyCommand then moves
 * the state against those known lines, with lastPageTop bounding every move down. While the prompt
 * is open, keys go to applyPromptKey instead. It edits the text and cursor in place and returns
 * whether to search, cancel, or go on editing.
 */
#include "viewer/PagerState.hpp"

#include "codepage/Cp437.hpp"

#include <algorithm>
#include <limits>

namespace {

// Masking with 0x1F gives the control code a letter sends: 'N' (0x4E) gives 14, which is Ctrl+N.
constexpr std::uint8_t Control(char letter) { return static_cast<std::uint8_t>(letter & 0x1F); }

// Keys that report a scan code. ScanOtherCharacter becomes Unknown, so the status row says the key
// does nothing. Any other unlisted scan becomes None, which applyCommand passes over silently.
Command extendedCommand(std::uint8_t scan) {
    switch (scan) {
    case ScanDown: return Command::LineDown;
    case ScanUp: return Command::LineUp;
    case ScanPgDn: return Command::PageDown;
    case ScanPgUp: return Command::PageUp;
    case ScanHome: return Command::FirstPage;
    case ScanEnd: return Command::LastPage;
    case ScanLeft: return Command::Left;
    case ScanRight: return Command::Right;
    case ScanF1: return Command::Help;
    case ScanResize: return Command::Resize;
    case ScanOtherCharacter: return Command::Unknown;
    default: return Command::None;
    }
}

}  // namespace

// The PC's keys, and those a reader of Linux pagers reaches for.
[[gnu::hot]] Command commandOf(ConsoleKey key, int& mark) {
    if (key.code == KeyExtended) return extendedCommand(key.scan);
    // Digits are taken before the letter switch, so every digit is a mark; 0 means the top.
    if (key.code >= KeyDigit0 && key.code <= KeyDigit9) {
        mark = key.code - KeyDigit0;
        return Command::Mark;
    }
    // clang-format off
    switch (key.code) {
    case 'j': case 'e': case KeyEnter: case Control('N'): case Control('E'): return Command::LineDown;
    case 'k': case 'y': case Control('P'): case Control('Y'): return Command::LineUp;
    case ' ': case 'f': case Control('F'): case Control('V'): return Command::PageDown;
    case 'b': case Control('B'): return Command::PageUp;
    case 'd': case Control('D'): return Command::HalfPageDown;
    case 'u': case Control('U'): return Command::HalfPageUp;
    case 'g': case '<': return Command::FirstPage;
    case 'G': case '>': return Command::LastPage;
    case 'h': case 'H': return Command::Help;
    case '=': return Command::Info;
    case 'q': case 'Q': case KeyEsc: return Command::Quit;
    case '/': return Command::SearchForward;
    case '?': return Command::SearchBackward;
    case 'n': return Command::NextMatch;
    case 'N': return Command::MatchBefore;
    default: return Command::Unknown;
    }
    // clang-format on
}

[[gnu::hot]] Need needOf(const PagerState& state, Command command, int mark) {
    std::int64_t bottom = state.top + state.rows;
    switch (command) {
    case Command::LineDown: return {Need::Lines, bottom + 1};
    case Command::PageDown: return {Need::Lines, bottom + state.rows};
    case Command::HalfPageDown: return {Need::Lines, bottom + state.rows / 2 + 1};
    case Command::LastPage: return {Need::Everything};
    // Mark 0 needs nothing, since it goes to the top; mark n needs n marks found.
    case Command::Mark: return mark > 0 ? Need{Need::Mark, mark} : Need{};
    // Widths up to a half step past the right edge: with left 0 and 80 columns, up to column 120.
    case Command::Right: return {Need::Widths, state.left + state.columns / 2 + state.columns};
    case Command::Resize: return {Need::Lines, bottom};
    default: return {};
    }
}

[[gnu::hot]] std::int64_t lastPageTop(const PagerState& state, const KnownLines& known) {
    // With the end unknown, the largest value is returned, so downward moves are never held back.
    if (!known.complete) return std::numeric_limits<std::int64_t>::max();
    return std::max<std::int64_t>(0, known.lines + 1 - state.rows);
}

[[gnu::hot]] void applyCommand(PagerState& state, Command command, int mark, const KnownLines& known,
                               std::int64_t widest) {
    std::int64_t& top = state.top;
    std::int64_t last = lastPageTop(state, known);
    // At least 1, so a one-row window still moves by half pages.
    std::int64_t half = std::max(1, state.rows / 2);
    switch (command) {
    case Command::LineDown:
        if (top < last) ++top;
        break;
    case Command::LineUp:
        if (top > 0) --top;
        break;
    // Only a greater top is pulled back to the last page's: after a jump
    // past it, the page moves back up to it.
    case Command::PageDown: top = std::min(top + state.rows, last); break;
    case Command::PageUp: top = std::max<std::int64_t>(0, top - state.rows); break;
    case Command::HalfPageDown: top = std::min(top + half, last); break;
    case Command::HalfPageUp: top = std::max<std::int64_t>(0, top - half); break;
    // On the first page already, Home goes back to the first column too.
    case Command::FirstPage:
        if (top == 0) state.left = 0;
        top = 0;
        break;
    case Command::LastPage:
        // Only with every line known; otherwise the view stays where it is.
        if (known.complete) top = last;
        break;
    case Command::Mark:
        if (mark == 0) top = 0;
        // Keys number marks from 1 and the vector from 0. A mark not yet found leaves the view
        // where it is.
        if (mark > 0 && static_cast<std::size_t>(mark) <= known.marks.size()) top = known.marks[mark - 1];
        break;
    case Command::Left: state.left = std::max<std::int64_t>(0, state.left - state.columns / 2); break;
    case Command::Right: {
        // Never past the widest line on the page: its end at the right edge.
        std::int64_t furthest = std::max<std::int64_t>(0, widest - state.columns);
        // The outer max keeps Right from moving left. With left 50, widest 60 and 80 columns,
        // furthest is 0, so left stays 50.
        state.left = std::max(state.left, std::min(state.left + state.columns / 2, furthest));
        break;
    }
    case Command::Help: state.help = true; break;
    case Command::Info: state.infoAsked = true; break;
    case Command::Quit: state.quitRequested = true; break;
    // After a resize to a taller window, the top is pulled back so the page ends no lower than the
    // last page's.
    case Command::Resize: top = std::min(top, last); break;
    case Command::Unknown: state.message = "that key does nothing here: h shows the keys"; break;
    default: break;
    }
}

namespace {

constexpr std::uint8_t CtrlC = 3;
constexpr std::uint8_t CtrlU = 21;
constexpr std::uint8_t Delete = 127;

// The character a key types at the prompt, or 0.
char32_t typed(ConsoleKey key) {
    // An extended key types only with ScanOtherCharacter, and then it carries its character.
    // Control codes and Delete type nothing. Other bytes are read as code page 437.
    if (key.code == KeyExtended) return key.scan == ScanOtherCharacter ? key.character : 0;
    if (key.code < 0x20 || key.code == Delete) return 0;
    return cp437ToUnicode(key.code);
}

// `recalled` counts back from the newest pattern: 1 is the newest, history.size() the oldest, and
// 0 the empty line. With three patterns, Up, Up shows history[1]. The cursor goes to the end of
// the recalled text.
void recall(Prompt& prompt, const std::vector<std::u32string>& history, bool older) {
    if (history.empty()) return;
    if (older && prompt.recalled < history.size()) ++prompt.recalled;
    if (!older && prompt.recalled > 0) --prompt.recalled;
    prompt.text = prompt.recalled == 0 ? std::u32string{} : history[history.size() - prompt.recalled];
    prompt.cursor = prompt.text.size();
}

PromptAction applyPromptMove(Prompt& prompt, std::uint8_t scan, const std::vector<std::u32string>& history) {
    switch (scan) {
    case ScanLeft:
        if (prompt.cursor > 0) --prompt.cursor;
        break;
    case ScanRight:
        if (prompt.cursor < prompt.text.size()) ++prompt.cursor;
        break;
    case ScanHome: prompt.cursor = 0; break;
    case ScanEnd: prompt.cursor = prompt.text.size(); break;
    // Deletes the character under the cursor; the cursor stays where it is.
    case ScanDelete:
        if (prompt.cursor < prompt.text.size()) prompt.text.erase(prompt.cursor, 1);
        break;
    case ScanUp: recall(prompt, history, true); break;
    case ScanDown: recall(prompt, history, false); break;
    default: break;
    }
    return PromptAction::Edit;
}

}  // namespace

PromptAction applyPromptKey(Prompt& prompt, ConsoleKey key, const std::vector<std::u32string>& history) {
    if (char32_t character = typed(key)) {
        // Inserts at the cursor and moves the cursor past the new character.
        prompt.text.insert(prompt.cursor++, 1, character);
        return PromptAction::Edit;
    }
    switch (key.code) {
    case KeyEnter: return PromptAction::Search;
    case KeyEsc:
    case CtrlC: return PromptAction::Cancel;
    case KeyBackspace:
    case Delete:
        // Backspace on an empty prompt cancels it. With text present and the cursor at 0, nothing
        // changes.
        if (prompt.text.empty()) return PromptAction::Cancel;
        if (prompt.cursor > 0) prompt.text.erase(--prompt.cursor, 1);
        return PromptAction::Edit;
    case CtrlU:
        prompt.text.clear();
        prompt.cursor = 0;
        return PromptAction::Edit;
    case KeyExtended: return applyPromptMove(prompt, key.scan, history);
    // Other control codes change nothing, and the prompt stays open.
    default: return PromptAction::Edit;
    }
}
