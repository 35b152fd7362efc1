#include "author/ExportWriter.hpp"

#include "codepage/Utf8.hpp"
#include "console/Colours.hpp"
#include "document/PlainLines.hpp"

#include <array>

namespace {

constexpr int Bright = 8;

// The PC's sixteen colours as its screen showed them.
// clang-format off
constexpr std::array<const char*, 16> pcColourValues = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};
// clang-format on

bool isBlank(const Cell& cell) { return cell.character == U' ' || cell.character == PcNul; }

// A stored line of printable ASCII at the front of `bytes`: the bytes of its
// text, and those it takes with its break; none (0) where the line there
// is a marker line or an empty one, holds more than printable ASCII, or has
// no whole break in `bytes` (after a CR, an LF may yet come).
struct AsciiLine {
    std::size_t text = 0;
    std::size_t whole = 0;
};

AsciiLine asciiLineAt(std::string_view bytes, char lineBreak) {
    if (bytes.empty() || bytes[0] == '~' || bytes[0] == lineBreak) return {};
    std::size_t text = printablePrefix(bytes);
    if (text == bytes.size() || bytes[text] != lineBreak) return {};
    std::size_t whole = text + 1;
    if (lineBreak == '\r') {
        if (whole == bytes.size()) return {};
        if (bytes[whole] == '\n') ++whole;
    }
    return {text, whole};
}

void appendCharacters(std::string& out, std::u32string_view characters) {
    for (char32_t c : characters) appendUtf8(out, c == PcNul ? U' ' : c);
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

class TextWriter final : public ExportWriter {
public:
    using ExportWriter::ExportWriter;

private:
    void write(const Cell&, std::u32string_view characters) override { appendCharacters(out, characters); }
    void writeAscii(std::string_view text, const Cell&) override { out += text; }
    void finishRow() override { out += '\n'; }
    // Without colour, a row is its text less the blanks at its end.
    void asciiRow(std::string_view text, const Cell&) override {
        std::size_t end = text.size();
        while (end > 0 && text[end - 1] == ' ') --end;
        out.append(text.data(), end);
        out += '\n';
    }
    // The rows, never longer than the lines, are written in place.
    LinesWritten asciiLines(std::string_view lines, char lineBreak, const Cell&, std::int64_t most) override {
        std::size_t start = out.size();
        out.resize(start + lines.size());
        PlainRows rows = copyPlainRows(lines, lineBreak, most, out.data() + start);
        out.resize(start + rows.written);
        return {rows.bytes, rows.rows};
    }
};

// SGR: the PC colour as ANSI (bright as 90 to 97), blinking or not, always on
// black, from a reset, so that nothing of the run before carries over. The
// row is black from its first cell; blanks change no colour.
class AnsiWriter final : public ExportWriter {
public:
    using ExportWriter::ExportWriter;

private:
    void write(const Cell& cell, std::u32string_view characters) override {
        colourFor(cell);
        appendCharacters(out, characters);
    }
    void writeAscii(std::string_view text, const Cell& cell) override {
        colourFor(cell);
        out += text;
    }
    void colourFor(const Cell& cell) {
        bool changed = cell.foreground != look.foreground || cell.blink() != look.blink();
        if (coloured && (isBlank(cell) || !changed)) return;
        int ansi = ansiColour(cell.foreground);
        out += "\x1b[0;";
        if (cell.blink()) out += "5;";
        out += std::to_string(ansi >= Bright ? 90 + ansi - Bright : 30 + ansi) + ";40m";
        look = cell;
        coloured = true;
    }
    void finishRow() override {
        if (coloured) out += "\x1b[0m";
        out += '\n';
        coloured = false;
    }

    Cell look;
    bool coloured = false;
};

// One standalone page: black, the 16 PC colours, each colour run one
// element, every character escaped. The links to the marks come last in
// the page, since the marks are known only then, and show first.
class HtmlWriter final : public ExportWriter {
public:
    using ExportWriter::ExportWriter;

    void beginPage(std::string_view title) override {
        out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
        appendEscapedName(out, title);
        out += "</title>\n<style>\n"
               "body { background: #000000; color: #aaaaaa; margin: 1em; display: flex; flex-direction: column; }\n"
               "nav { font: 16px sans-serif; margin-bottom: 1em; order: -1; }\n"
               "nav a { color: #55ffff; margin-right: 0.8em; }\n"
               "main { font: 16px/1.25 \"DejaVu Sans Mono\", monospace; width: 80ch; }\n"
               ".line { min-height: 1.25em; white-space: pre; }\n";
        for (int colour = 0; colour < 16; ++colour) {
            out += ".c" + std::to_string(colour) + " { color: " + pcColourValues[colour] + "; }\n";
        }
        out += ".blink { animation: blink 1s steps(1) infinite; }\n"
               "@keyframes blink { 50% { opacity: 0; } }\n"
               "@media (prefers-reduced-motion: reduce) { .blink { animation: none; } }\n"
               "</style>\n</head>\n<body>\n<main>\n";
    }
    void beginRow(const std::vector<int>& marks) override {
        out += "<div class=\"line\">";
        for (int mark : marks) out += "<a id=\"mark-" + std::to_string(mark) + "\"></a>";
    }
    void endPage(const std::vector<int>& marksAfterTheEnd, int marks) override {
        if (!marksAfterTheEnd.empty()) {
            beginRow(marksAfterTheEnd);
            finishRow();
        }
        out += "</main>\n<nav>";
        for (int mark = 1; mark <= marks; ++mark) {
            out += "<a href=\"#mark-" + std::to_string(mark) + "\">Mark " + std::to_string(mark) + "</a>";
        }
        out += "</nav>\n</body>\n</html>\n";
    }

private:
    // Blanks join the run they stand in.
    void write(const Cell& cell, std::u32string_view characters) override {
        spanFor(cell);
        for (char32_t c : characters) appendEscaped(out, c);
    }
    void writeAscii(std::string_view text, const Cell& cell) override {
        spanFor(cell);
        for (char c : text) appendEscaped(out, static_cast<char32_t>(c));
    }
    void spanFor(const Cell& cell) {
        if (inRun && cell.foreground == run.foreground && cell.blink() == run.blink()) return;
        if (inRun) out += "</span>";
        out += "<span class=\"c" + std::to_string(cell.foreground) + (cell.blink() ? " blink" : "") + "\">";
        run = cell;
        inRun = true;
    }
    void finishRow() override {
        if (inRun) out += "</span>";
        out += "</div>\n";
        inRun = false;
    }

    Cell run;
    bool inRun = false;
};

}  // namespace

std::unique_ptr<ExportWriter> ExportWriter::create(ExportFormat format, std::string& out) {
    switch (format) {
    case ExportFormat::Ansi: return std::unique_ptr<ExportWriter>(new AnsiWriter(out));
    case ExportFormat::Html: return std::unique_ptr<ExportWriter>(new HtmlWriter(out));
    default: return std::unique_ptr<ExportWriter>(new TextWriter(out));
    }
}

void ExportWriter::addBlanks(const Cell& blank, std::uint64_t count) {
    if (count == 0) return;
    if (!blanks.empty() && blanks.back().first == blank) {
        blanks.back().second += count;
    } else {
        blanks.emplace_back(blank, count);
    }
}

void ExportWriter::cell(const Cell& cell, std::u32string_view characters) {
    // A blank with a combining mark on it shows the mark.
    if (isBlank(cell) && characters.size() <= 1) return addBlanks(cell, 1);
    writeBlanks();
    write(cell, characters);
}

void ExportWriter::writeBlanks() {
    for (const auto& [blank, count] : blanks) {
        for (std::uint64_t i = 0; i < count; ++i) write(blank, U" ");
    }
    blanks.clear();
}

// Blanks before the text join the blanks waiting; those after it wait.
void ExportWriter::asciiRun(std::string_view text, const Cell& look) {
    Cell blank = look;
    blank.character = U' ';
    std::size_t first = text.find_first_not_of(' ');
    addBlanks(blank, std::min(first, text.size()));
    if (first == std::string_view::npos) return;
    std::size_t last = text.find_last_not_of(' ');
    writeBlanks();
    writeAscii(text.substr(first, last - first + 1), look);
    addBlanks(blank, text.size() - last - 1);
}

ExportWriter::LinesWritten ExportWriter::asciiLines(std::string_view lines, char lineBreak, const Cell& look,
                                                    std::int64_t most) {
    LinesWritten written;
    while (written.rows < most) {
        std::string_view rest = lines.substr(written.bytes);
        AsciiLine line = asciiLineAt(rest, lineBreak);
        if (line.whole == 0) break;
        asciiRow(rest.substr(0, line.text), look);
        written.bytes += line.whole;
        ++written.rows;
    }
    return written;
}

void ExportWriter::endRow() {
    blanks.clear();
    finishRow();
}

std::u32string_view cellCharacters(const Cell& cell, const CellGrid& grid, char32_t& single) {
    if (cell.attributes & Cluster) return grid.cluster(cell.character);
    single = cell.character;
    return std::u32string_view(&single, 1);
}
