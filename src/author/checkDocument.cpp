/*
 * Turns the events of loading a document into diagnostics for its author. Stored lines, marker
 * lines and unknown marker lines are checked as each arrives. Warnings that need the whole
 * document, about lines drawn in black and lines the PC program never reads, are gathered in
 * counters and only raised by finish, which must follow the last line. A stack of open sections
 * finds a begin inside a begin and an end with no begin, and helpers name styles, quote lines as
 * PC glyphs and guess what an unknown marker was meant to be.
 */
#include "author/checkDocument.hpp"

#include "codepage/Cp437.hpp"
#include "codepage/Utf8.hpp"
#include "codepage/VisibleText.hpp"
#include "author/renderLine.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

namespace {

constexpr std::uint64_t ShownLineLength = LineText::Capacity;
constexpr int KeyedMarks = MarkCapacity;

std::string styleName(LineStyle style) {
    // clang-format off
    static const std::array<const char*, 16> colours = {
        "black", "blue", "green", "cyan", "red", "magenta", "brown", "light grey",
        "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"};
    // clang-format on
    if (style < colours.size()) return "colour " + std::to_string(style) + " (" + colours[style] + ")";
    switch (style) {
    case StyleChart: return "the chart style";
    case StyleDes: return "the description style";
    case StyleOne: return "the ~ONE~ style";
    case StyleDis: return "the distribution style";
    default: return "style " + std::to_string(style);
    }
}

// The line as a person reads it: its PC glyphs, control bytes as "?".
std::string quoted(std::string_view text) {
    std::string shown = "\"";
    for (char c : text) {
        auto byte = static_cast<std::uint8_t>(c);
        // Bytes below a blank are control bytes and show as "?"; every other byte becomes its code
        // page 437 glyph, written as UTF-8.
        if (byte < ' ') {
            shown += '?';
        } else {
            appendUtf8(shown, cp437ToUnicode(byte));
        }
    }
    return shown + "\"";
}

std::string upper(std::string_view text) {
    std::string result(text);
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// Levenshtein distance kept in one row: before row[j] is overwritten, `diagonal` holds the
// previous row's value at j-1. For example, "~EDN~" against "~END~" gives 2.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            // The three choices are a deletion, an insertion, and a substitution that costs
            // nothing when the letters match.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// What an unknown marker line was most likely meant to be.
std::string resemblance(std::string_view text) {
    // For an all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so `trimmed` is
    // empty.
    std::string trimmed(text.substr(0, text.find_last_not_of(' ') + 1));
    for (const Marker& known : markers()) {
        std::string_view marker = known.text;
        // A match that ignores case is the marker, off only by trailing blanks when trimming
        // shortened the text, or else only by letter case.
        if (upper(trimmed) == marker) {
            return trimmed.size() < text.size()
                       ? "; did you mean \"" + std::string(marker) + "\", without the trailing blank?"
                       : "; did you mean \"" + std::string(marker) + "\"? Letter case counts";
        }
    }
    std::string shouted = upper(trimmed);
    // The text is "~F", one or more digits and a closing "~": "~f16~" yields "there is no colour
    // 16".
    if (shouted.size() > 3 && shouted.starts_with("~F") && shouted.ends_with("~") &&
        shouted.find_first_not_of("0123456789", 2) == shouted.size() - 1) {
        return "; there is no colour " + shouted.substr(2, shouted.size() - 3) +
               ": the colour markers are ~F1~ to ~F15~";
    }
    std::string_view closest;
    // Starting at 3 means only markers within two edits are suggested, and the strict `<` keeps
    // the first of several that are equally near.
    std::size_t nearest = 3;
    for (const Marker& known : markers()) {
        std::string_view marker = known.text;
        std::size_t distance = editDistance(shouted, marker);
        if (distance < nearest) {
            nearest = distance;
            closest = marker;
        }
    }
    return closest.empty() ? "" : "; did you mean \"" + std::string(closest) + "\"?";
}

std::string columnList(const std::vector<int>& columns) {
    std::string list = columns.size() > 1 ? "columns " : "column ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Commas between the columns and "and" before the last: {3, 7, 12} gives "columns 3, 7 and
        // 12".
        list += (i == 0 ? "" : i + 1 == columns.size() ? " and " : ", ") + std::to_string(columns[i]);
    }
    return list;
}

}  // namespace

void DocumentChecker::line(const LineEvent& event) {
    switch (event.fate) {
    case LineFate::Stored: return checkStoredLine(event);
    case LineFate::Marker: return checkMarker(event);
    case LineFate::UnknownMarker: return checkUnknownMarker(event);
    case LineFate::SkippedEmpty: return;
    }
}

// Only the latest call is kept; finish turns it into a single warning.
void DocumentChecker::unreadLines(std::int64_t fileLine, std::int64_t count) {
    firstUnreadLine = fileLine;
    unreadCount = count;
}

void DocumentChecker::checkStoredLine(const LineEvent& event) {
    if (event.length > ShownLineLength) {
        // A line of 85 characters gives a cut of 5.
        std::uint64_t cut = event.length - ShownLineLength;
        warn(event.fileLine, "line of " + quantity(static_cast<std::int64_t>(event.length), "character") +
                                 ": only the first 80 are shown, " + std::to_string(cut) +
                                 (cut == 1 ? " is cut" : " are cut"));
    } else if (fillsItsLastRow(event.text)) {
        warn(event.fileLine,
             "line fills all 80 columns of its row, so a blank row follows it on the screen and the rest of the page "
             "moves down a row");
    }
    // Only lines with text count as invisible; for the first such line, its place and whether any
    // style marker had come before it are remembered.
    bool invisible = event.styleAfter == 0 && event.text.length > 0;
    if (invisible && invisibleLines++ == 0) {
        firstInvisibleLine = event.fileLine;
        invisibleBeforeAnyStyle = !styleSet;
    }
    checkActingBytes(event);
}

// The bytes the screen acts on, each kind once a line with its columns.
void DocumentChecker::checkActingBytes(const LineEvent& event) {
    std::string_view text = event.text.view();
    // The map groups the columns of each acting byte, so each kind gets one warning per line, in
    // byte order, with columns counted from 1.
    std::map<std::uint8_t, std::vector<int>> actingBytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte == Bell || byte == Backspace || byte == LineFeed) actingBytes[byte].push_back(static_cast<int>(i) + 1);
    }
    for (const auto& [byte, columns] : actingBytes) {
        std::string where = columnList(columns);
        switch (byte) {
        case Bell: warn(event.fileLine, "bell at " + where + ": the terminal rings each time the page is drawn"); break;
        case Backspace:
            warn(event.fileLine,
                 "backspace at " + where + ": the cursor steps back, and the next character overwrites the one before");
            break;
        case LineFeed:
            warn(event.fileLine,
                 "line feed at " + where +
                     ": the line goes on one row lower, in the same column, and the rest of the page moves down a row");
            break;
        }
    }
}

void DocumentChecker::checkMarker(const LineEvent& event) {
    std::string_view text = event.text.view();
    MarkerAction action = event.marker->action;
    // Any marker other than a mark counts as setting a style, which decides whether finish advises
    // a colour marker at the start.
    if (action != MarkerAction::Mark) styleSet = true;
    if (action == MarkerAction::Mark && event.markCount > KeyedMarks) {
        warn(event.fileLine,
             "mark " + std::to_string(event.markCount) + ": no key reaches it, the digit keys reach marks 1 to 9");
    }
    if (action == MarkerAction::Begin) {
        // A nested begin is warned about but still pushed, so each later end closes only the
        // innermost section.
        if (!openSections.empty()) {
            const auto& [outerLine, outerMarker] = openSections.back();
            warn(event.fileLine, std::string(text) + " inside the " + outerMarker + " section begun on line " +
                                     std::to_string(outerLine) + ": sections do not nest, so " +
                                     styleName(event.savedBefore) + " from before line " + std::to_string(outerLine) +
                                     " is lost, and the end markers bring back " + styleName(event.styleBefore));
        }
        openSections.emplace_back(event.fileLine, text);
    } else if (action == MarkerAction::End) {
        // An end with no open section still acts, bringing back the saved style, which the warning
        // names.
        if (openSections.empty()) {
            warn(event.fileLine,
                 std::string(text) + " ends no section: it brings back " + styleName(event.savedBefore));
        } else {
            openSections.pop_back();
        }
    }
}

void DocumentChecker::checkUnknownMarker(const LineEvent& event) {
    warn(event.fileLine, quoted(event.text.view()) + " begins with ~ but is no marker: it is hidden and does nothing" +
                             resemblance(event.text.view()));
}

void DocumentChecker::endedAtCtrlZ(std::int64_t fileLine, std::uint64_t bytesAfter) {
    // A Ctrl-Z with nothing after it hides nothing, so it gets no warning.
    if (bytesAfter == 0) return;
    bool one = bytesAfter == 1;
    warn(fileLine, "Ctrl-Z (byte 26) ends the text here: the " +
                       quantity(static_cast<std::int64_t>(bytesAfter), "byte") + " after it " + (one ? "is" : "are") +
                       " not read");
}

void DocumentChecker::byteOrderMark(bool utf8) {
    // Reported with its warning flag off, this shows as a note and does not make the check fail.
    report({1, false,
            std::string("the file begins with a byte-order mark: velor FILE leaves it out, but as zun1995.dat the "
                        "first line begins with ") +
                (utf8 ? "\"?\"" : "\"\u2229\u2557\u2510\"")});
}

void DocumentChecker::readingChosen(const Reading& reading) {
    if (reading.unixLineEnds) report({1, false, "the file has no CR: each LF ends a line (Unix line ends)"});
    if (reading.utf8) report({1, false, "read as UTF-8; characters code page 437 lacks show as \"?\""});
}

void DocumentChecker::finish() {
    // All invisible lines make one warning, placed at the first of them.
    if (invisibleLines > 0) {
        std::string lines = invisibleLines == 1 ? "a line" : quantity(invisibleLines, "line");
        warn(firstInvisibleLine,
             lines + " drawn in colour 0 (black), which does not show on the black screen" +
                 (invisibleBeforeAnyStyle ? ": start the document with a colour marker such as ~F7~" : ""));
    }
    if (unreadCount > 0) {
        std::string lines = unreadCount == 1 ? "the line from here on is"
                                             : "the " + quantity(unreadCount, "line") + " from here on are";
        warn(firstUnreadLine,
             "the PC program keeps 499 lines: " + lines + " never read as zun1995.dat (velor FILE shows every line)");
    }
}

std::string diagnosticLine(std::string_view file, const Diagnostic& diagnostic) {
    return visibleText(file) + ":" + std::to_string(diagnostic.line) + ": " +
           (diagnostic.warning ? "warning: " : "note: ") + diagnostic.message;
}

std::string quantity(std::int64_t number, std::string_view thing) {
    // Adds "s" unless the number is 1: 0 gives "0 lines" and 1 gives "1 line".
    return std::to_string(number) + " " + std::string(thing) + (number == 1 ? "" : "s");
}
