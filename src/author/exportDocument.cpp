#include "author/exportDocument.hpp"

#include "author/renderLine.hpp"
#include "codepage/Cp437.hpp"
#include "codepage/Utf8.hpp"
#include "console/Colours.hpp"

#include <array>
#include <vector>

namespace {

constexpr int Bright = 8;

// The PC's sixteen colours as its screen showed them.
// clang-format off
constexpr std::array<const char*, 16> pcColourValues = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};
// clang-format on

bool blank(const Cell& cell) { return cell.character == U' ' || cell.character == PcNul; }

void appendGlyph(std::string& out, const Cell& cell) {
    appendUtf8(out, cell.character == PcNul ? U' ' : cell.character);
}

void appendText(std::string& out, const ExportedRow& row) {
    for (const Cell& cell : row) appendGlyph(out, cell);
    out += '\n';
}

// SGR: the PC colour as ANSI (bright as 90 to 97), blinking or not, always on
// black, from a reset, so that nothing of the run before carries over. The
// row is black from its first cell; blanks change no colour.
void appendAnsi(std::string& out, const ExportedRow& row) {
    const Cell* look = nullptr;
    for (const Cell& cell : row) {
        if (!look || (!blank(cell) && (cell.foreground != look->foreground || cell.blink() != look->blink()))) {
            int ansi = ansiColour(cell.foreground);
            out += "\x1b[0;";
            if (cell.blink()) out += "5;";
            out += std::to_string(ansi >= Bright ? 90 + ansi - Bright : 30 + ansi) + ";40m";
            look = &cell;
        }
        appendGlyph(out, cell);
    }
    if (look) out += "\x1b[0m";
    out += '\n';
}

void appendEscaped(std::string& out, char32_t character) {
    switch (character) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&#39;"; return;
    default: appendUtf8(out, character == PcNul ? U' ' : character);
    }
}

// A file name, as Linux names are written: UTF-8, where a byte that is no
// part of a character, or a control character, shows as "?".
void appendEscapedName(std::string& out, std::string_view name) {
    while (!name.empty()) {
        Utf8Character next = decodeUtf8(name);
        bool shown = next.valid && next.character >= U' ' && next.character != 0x7F;
        appendEscaped(out, shown ? next.character : U'?');
        name.remove_prefix(next.length);
    }
}

// One element per colour run; blanks join the run they stand in.
void appendHtml(std::string& out, const ExportedRow& row) {
    std::size_t at = 0;
    while (at < row.size()) {
        const Cell& first = row[at];
        out += "<span class=\"c" + std::to_string(first.foreground) + (first.blink() ? " blink" : "") + "\">";
        for (; at < row.size() && (row[at].foreground == first.foreground && row[at].blink() == first.blink()); ++at) {
            appendEscaped(out, row[at].character);
        }
        out += "</span>";
    }
}

// The marks whose jump puts `slot` on the top row of the screen.
std::vector<int> marksShowing(const Document& document, int slot) {
    std::vector<int> marks;
    for (int mark = 1; mark <= document.markCount; ++mark) {
        int top = document.marks[mark] + 1;
        if (top == slot || (slot == document.endIndex - 1 && top > slot)) marks.push_back(mark);
    }
    return marks;
}

void appendHtmlPage(const Document& document, std::string_view title, std::string& out) {
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    appendEscapedName(out, title);
    out += "</title>\n<style>\n"
           "body { background: #000000; color: #aaaaaa; margin: 1em; }\n"
           "nav { font: 16px sans-serif; margin-bottom: 1em; }\n"
           "nav a { color: #55ffff; margin-right: 0.8em; }\n"
           "main { font: 16px/1.25 \"DejaVu Sans Mono\", monospace; width: 80ch; }\n"
           ".line { min-height: 1.25em; white-space: pre; }\n";
    for (int colour = 0; colour < 16; ++colour) {
        out += ".c" + std::to_string(colour) + " { color: " + pcColourValues[colour] + "; }\n";
    }
    out += ".blink { animation: blink 1s steps(1) infinite; }\n"
           "@keyframes blink { 50% { opacity: 0; } }\n"
           "@media (prefers-reduced-motion: reduce) { .blink { animation: none; } }\n"
           "</style>\n</head>\n<body>\n<nav>";
    for (int mark = 1; mark <= document.markCount; ++mark) {
        out += "<a href=\"#mark-" + std::to_string(mark) + "\">Mark " + std::to_string(mark) + "</a>";
    }
    out += "</nav>\n<main>\n";
    for (int slot = 1; slot < document.endIndex; ++slot) {
        std::vector<ExportedRow> rows = renderLine(document.lines[slot], document.styles[slot]);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            out += "<div class=\"line\">";
            if (row == 0) {
                for (int mark : marksShowing(document, slot)) out += "<a id=\"mark-" + std::to_string(mark) + "\"></a>";
            }
            appendHtml(out, rows[row]);
            out += "</div>\n";
        }
    }
    if (document.endIndex == 1 && document.markCount > 0) {
        out += "<div class=\"line\">";
        for (int mark = 1; mark <= document.markCount; ++mark)
            out += "<a id=\"mark-" + std::to_string(mark) + "\"></a>";
        out += "</div>\n";
    }
    out += "</main>\n</body>\n</html>\n";
}

}  // namespace

void exportDocument(const Document& document, ExportFormat format, std::string_view title, std::string& out) {
    if (format == ExportFormat::Html) return appendHtmlPage(document, title, out);
    for (int slot = 1; slot < document.endIndex; ++slot) {
        for (const ExportedRow& row : renderLine(document.lines[slot], document.styles[slot])) {
            if (format == ExportFormat::Text) {
                appendText(out, row);
            } else {
                appendAnsi(out, row);
            }
        }
    }
}
