#pragma once

// Where the Linux view stands, and what each key does to it: a pure
// function of the state, the key, and what is known of the document.

#include "console/KeyCodes.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// What is known of the document so far.
struct KnownLines {
    std::int64_t lines = 0;           // stored lines found
    bool complete = false;            // all of them
    std::vector<std::int64_t> marks;  // marks 1 to 9 as found: the line each comes before
};

/// The search prompt on the status row: what is typed, and where the cursor
/// stands in it.
struct Prompt {
    bool open = false;
    bool forward = true;  // "/" searches forward, "?" back
    std::u32string text;
    std::size_t cursor = 0;
    /// Where Up and Down are in the patterns of this run, from the newest.
    std::size_t recalled = 0;
};

/// What a key does at the prompt.
enum class PromptAction { Edit, Search, Cancel };

/// Applies `key` to the prompt: typing, Backspace, Delete, Ctrl+U, Left,
/// Right, Home, End; Up and Down recall the `history` of patterns (newest
/// last); Enter searches; Esc, Ctrl+C or Backspace on nothing cancels.
PromptAction applyPromptKey(Prompt& prompt, ConsoleKey key, const std::vector<std::u32string>& history);

struct PagerState {
    std::int64_t top = 0;   // lines above row 1: row r shows stored line top + r
    std::int64_t left = 0;  // display columns left of column 1
    int rows = 1;           // rows of the document: the window's, less the status row
    int columns = 1;
    bool help = false;  // the help page is shown
    bool quitRequested = false;
    /// Said on the status row until the next key.
    std::string message;
    /// The document's name, size and reading are to be said.
    bool infoAsked = false;
    Prompt prompt;
    /// The pattern last searched for, its matches shown in reverse video, and
    /// the line of its last match (0 for none yet).
    std::u32string pattern;
    bool patternForward = true;
    std::int64_t lastMatch = 0;
};

/// What a key does in the Linux view.
enum class Command {
    None,
    LineDown,
    LineUp,
    PageDown,
    PageUp,
    HalfPageDown,
    HalfPageUp,
    FirstPage,
    LastPage,
    Mark,  // a digit
    Left,
    Right,
    Help,
    Info,
    Quit,
    SearchForward,
    SearchBackward,
    NextMatch,
    MatchBefore,
    Resize,
    Unknown,
};

/// The command of `key`; for Command::Mark, its digit in `mark`.
Command commandOf(ConsoleKey key, int& mark);

/// What must be known before a command can act: lines up to a number, all
/// of them, a mark, or the widths of the page's lines up to a column.
struct Need {
    enum Kind { Nothing, Lines, Everything, Mark, Widths } kind = Nothing;
    std::int64_t value = 0;
};

Need needOf(const PagerState& state, Command command, int mark);

/// The top the last page has: the last line on the row before the last, an
/// empty row after it, as on the PC; none while the lines are not all known.
std::int64_t lastPageTop(const PagerState& state, const KnownLines& known);

/// Applies `command` (and its `mark`) to the view, with what is known;
/// `widest` is the width of the page's widest line, for Right.
void applyCommand(PagerState& state, Command command, int mark, const KnownLines& known, std::int64_t widest);
