// Every path a document's bytes take to text: the view of a named document,
// the checker, and each export. What each promises of any bytes:
//
// - the text export's rows are the viewer's rows, drawn on the cell model;
// - the ANSI export sends no control byte but the SGR sequences it writes;
// - the HTML page is well formed: every tag closed, classes only from the
//   palette, no raw "<" or "&" in text, no control byte;
// - the checker's lines show no control byte;
// - where the view and the PC program read the bytes alike, they find the
//   same lines, in the same styles, and the same marks.

#include "author/ExportWriter.hpp"
#include "author/checkDocument.hpp"
#include "author/exportDocument.hpp"
#include "codepage/Utf8.hpp"
#include "display/ViewPage.hpp"
#include "document/NamedDocument.hpp"
#include "document/loadDocument.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Writes what broke and a detail on one line, then aborts, so the fuzzer records the input as a
// crash.
[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// The bytes as a file that needs no folder.
class MemoryFile {
public:
    // The document's bytes go into an anonymous memory file, and the /proc path of its descriptor
    // lets every loader open it by name as it would any file. A write that does not take all the
    // bytes at once is treated as a failure.
    explicit MemoryFile(std::string_view bytes) : descriptor(memfd_create("document", 0)) {
        if (descriptor < 0 || write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            fail("memfd", "cannot hold the document");
        }
        path = "/proc/self/fd/" + std::to_string(descriptor);
    }
    // Copying is deleted because each copy would close the same descriptor in its destructor.
    ~MemoryFile() { close(descriptor); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int descriptor;
    std::string path;
};

// Opens the document anew and exports it whole. Each flush moves the pending output into `all`,
// and the return adds what was still pending, so the result is the same however often the exporter
// flushes. A true result from open or from the export ends the run.
std::string exported(const std::string& path, ExportFormat format) {
    NamedDocument document;
    if (document.open(path.c_str(), false)) fail("open", path);
    std::string out;
    std::string all;
    auto flush = [&] {
        all += out;
        out.clear();
    };
    if (exportNamedDocument(document, format, "document", out, flush)) fail("export", "a read failed");
    return all + out;
}

// A tab, like every other byte below 0x20 except the line feed, counts as control, and so does DEL
// (0x7F).
bool isControl(unsigned char byte) { return (byte < 0x20 && byte != '\n') || byte == 0x7F; }

// The rows the viewer draws, each as wide as its line, without blanks at the end.
std::vector<std::string> viewedRows(const std::string& path) {
    // Each row is drawn on a one-row grid and read back cell by cell, so the text is what the cell
    // model shows and not the raw bytes.
    NamedDocument document;
    if (document.open(path.c_str(), false)) fail("open", path);
    document.readOn([] { return false; }, [] { return true; });
    std::vector<std::string> rows;
    for (std::int64_t line = 1; line <= document.lines().knownLines(); ++line) {
        RowLine row;
        row.exists = document.lineBytes(line, SIZE_MAX, row.bytes, row.style);
        // The grid is eight columns per byte plus eight, so a 10-byte line gets 88 columns and the
        // row is not cut short before it is read back.
        CellGrid grid(1, static_cast<int>(row.bytes.size()) * 8 + 8);
        drawRow(grid, 1, row, 0, document.reading().utf8, true, {});
        std::string text;
        for (int column = 1; column <= grid.columns(); ++column) {
            const Cell& cell = grid.at(column, 1);
            // The cell that ends a wide character is skipped so the character is written once,
            // from its first cell.
            if (cell.attributes & WideEnd) continue;
            char32_t single = 0;
            // PcNul cells are read as spaces, so the trailing blanks they leave are trimmed with
            // the rest.
            for (char32_t c : cellCharacters(cell, grid, single)) appendUtf8(text, c == PcNul ? U' ' : c);
        }
        // On a row of only spaces, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // row becomes empty.
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back(text);
    }
    return rows;
}

void checkTextExport(const std::string& path) {
    std::string text = exported(path, ExportFormat::Text);
    std::vector<std::string> rows;
    // Every row, the last included, must end in a line feed; an empty export gives no rows, and
    // the viewer must then draw none.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) fail("text export", "its last row has no line end");
        rows.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& row : rows) {
        for (char c : row) {
            if (isControl(static_cast<unsigned char>(c))) fail("text export", "a control byte in " + row);
        }
    }
    std::vector<std::string> viewed = viewedRows(path);
    // Counts are compared before rows, so the loop below never indexes past the end of `viewed`.
    if (rows.size() != viewed.size()) {
        fail("text export",
             std::to_string(rows.size()) + " rows where the viewer draws " + std::to_string(viewed.size()));
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row] != viewed[row]) fail("text export", "row \"" + rows[row] + "\" is drawn \"" + viewed[row] + "\"");
    }
}

// Only ESC '[' then digits and semicolons then 'm' is accepted, and `at` jumps to that 'm'. ESC at
// the very end, or followed by anything else, fails.
void checkAnsiExport(const std::string& path) {
    std::string ansi = exported(path, ExportFormat::Ansi);
    for (std::size_t at = 0; at < ansi.size(); ++at) {
        auto byte = static_cast<unsigned char>(ansi[at]);
        if (byte == 0x1B) {
            std::size_t end = ansi.find_first_not_of("0123456789;", at + 2);
            if (ansi.compare(at, 2, "\x1b[") != 0 || end == std::string::npos || ansi[end] != 'm') {
                fail("ANSI export", "an escape that is no SGR");
            }
            at = end;
        } else if (isControl(byte)) {
            fail("ANSI export", "a control byte " + std::to_string(byte));
        }
    }
}

// Besides "line" and "blink", a class must be 'c' and one or two digits below 16: "c7" and "c15"
// pass, while "c16", "c" and "c007" fail.
bool allowedClass(std::string_view name) {
    if (name == "line" || name == "blink") return true;
    if (name.size() < 2 || name[0] != 'c') return false;
    std::string number(name.substr(1));
    return number.find_first_not_of("0123456789") == std::string::npos && number.size() <= 2 && std::stoi(number) < 16;
}

// The tag at `at` ("<" on), and on return `at` past it; the stack of open elements kept.
void checkTag(const std::string& page, std::size_t& at, std::vector<std::string>& open) {
    // A tag has no '>' inside it, so the first '>' ends it; a closing tag must match the innermost
    // open element and pops it.
    std::size_t end = page.find('>', at);
    if (end == std::string::npos) fail("HTML", "a tag never closed");
    std::string tag = page.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.starts_with('/')) {
        if (open.empty() || open.back() != tag.substr(1)) fail("HTML", "</" + tag.substr(1) + "> closes nothing open");
        open.pop_back();
        return;
    }
    // The element name runs to the first space; only div, span, a, main and nav are accepted.
    std::string name = tag.substr(0, tag.find(' '));
    if (name != "div" && name != "span" && name != "a" && name != "main" && name != "nav") fail("HTML", "<" + name);
    std::size_t classAt = tag.find("class=\"");
    if (classAt != std::string::npos) {
        std::string classes = tag.substr(classAt + 7, tag.find('"', classAt + 7) - classAt - 7);
        // Taking `from <= size` and min with size checks the last name as well. Two spaces in a
        // row, or a space at either end, give an empty name, which allowedClass rejects.
        for (std::size_t from = 0; from <= classes.size();) {
            std::size_t space = std::min(classes.find(' ', from), classes.size());
            if (!allowedClass(std::string_view(classes).substr(from, space - from))) fail("HTML", "class " + classes);
            from = space + 1;
        }
    }
    open.push_back(name);
}

void checkHtmlExport(const std::string& path) {
    std::string page = exported(path, ExportFormat::Html);
    // Only what lies between "<body>\n" and the last "</body>" is scanned; the page must also end
    // in "</html>\n".
    std::size_t body = page.find("<body>\n");
    std::size_t bodyEnd = page.rfind("</body>");
    if (body == std::string::npos || bodyEnd == std::string::npos || !page.ends_with("</html>\n")) {
        fail("HTML", "no body");
    }
    std::vector<std::string> open;
    for (std::size_t at = body + 7; at < bodyEnd;) {
        auto byte = static_cast<unsigned char>(page[at]);
        if (byte == '<') {
            checkTag(page, at, open);
            continue;
        }
        if (byte == '&') {
            // An '&' must open one of five entities, which the scan then steps past whole; an '&'
            // with no ';' after it gives an empty entity and fails.
            std::size_t end = page.find(';', at);
            std::string entity = end == std::string::npos ? "" : page.substr(at, end + 1 - at);
            if (entity != "&lt;" && entity != "&gt;" && entity != "&amp;" && entity != "&quot;" && entity != "&#39;") {
                fail("HTML", "a raw &");
            }
            at = end + 1;
            continue;
        }
        // A raw '>' outside a tag fails, just as a control byte does.
        if (byte == '>' || isControl(byte)) fail("HTML", "a raw byte " + std::to_string(byte));
        ++at;
    }
    // Elements still open when the body ends were never closed.
    if (!open.empty()) fail("HTML", "<" + open.back() + "> never closed");
}

void checkChecker(const std::string& path) {
    // The line-feed test is separate because isControl lets the line feed through, yet a
    // diagnostic must stay on one line.
    DocumentChecker checker([](const Diagnostic& diagnostic) {
        for (char c : diagnosticLine("document", diagnostic)) {
            if (isControl(static_cast<unsigned char>(c)) || c == '\n') fail("checker", diagnostic.message);
        }
    });
    auto document = std::make_unique<Document>();
    Reading used;
    DocumentSource source{DocumentSource::Kind::NamedFile, path.c_str()};
    loadDocument(source, *document, used, nullptr, &checker);
    // Called after the load, so whatever finish reports passes the same check.
    checker.finish();
}

// The PC program's document beside the view's, where both read the bytes
// alike: the PC keeps each line's first 80 characters, the view all of them.
void checkAgainstThePcProgram(const std::string& path) {
    auto pc = std::make_unique<Document>();
    Reading used;
    if (loadDocument({DocumentSource::Kind::NamedFile, path.c_str()}, *pc, used)) fail("PC loader", "a read failed");
    NamedDocument view;
    if (view.open(path.c_str(), false)) fail("open", path);
    view.readOn([] { return false; }, [] { return true; });
    // Only the code page 437 reading with no byte order mark is compared, and only when the view
    // settled on the same reading as the loader.
    if (view.reading() != used || used.utf8 || view.kind().byteOrderMark) return;
    const LineIndex& lines = view.lines();
    // Slot 0 is not a line, so endIndex - 1 is the number of lines stored. Counts are compared
    // only while the table has room left, since a full table holds fewer lines than the view
    // counts.
    std::int64_t stored = pc->endIndex - 1;
    if (stored < Document::SlotCount - 1 && lines.knownLines() != stored) {
        fail("the view and the PC program", "count different lines");
    }
    for (std::int64_t line = 1; line <= std::min<std::int64_t>(stored, lines.knownLines()); ++line) {
        std::string bytes;
        LineStyle style = 0;
        view.lineBytes(line, SIZE_MAX, bytes, style);
        // The view's bytes are cut to LineText::Capacity, as the PC program keeps them.
        if (bytes.substr(0, LineText::Capacity) != pc->lines[line].view() || style != pc->styles[line]) {
            fail("the view and the PC program", "differ at line " + std::to_string(line));
        }
    }
    // The PC program numbers marks from 1 and the view from 0; only as many marks as both hold are
    // compared.
    for (int mark = 1; mark <= pc->markCount && mark <= static_cast<int>(lines.marks().size()); ++mark) {
        if (lines.marks()[mark - 1] != pc->marks[mark]) fail("the view and the PC program", "mark differs");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The memory file lives until the end of the run, and each check opens it on its own, so no
    // check sees another's state.
    MemoryFile file(std::string_view(reinterpret_cast<const char*>(data), size));
    checkTextExport(file.path);
    checkAnsiExport(file.path);
    checkHtmlExport(file.path);
    checkChecker(file.path);
    checkAgainstThePcProgram(file.path);
    return 0;
}
