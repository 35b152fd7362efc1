#include "author/exportDocument.hpp"

#include "document/NamedDocument.hpp"
#include "document/loadDocument.hpp"
#include "support/DocumentChecks.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Every style, a mark, and each byte that acts on the screen.
const std::string sample =
    "~F14~\r\nYellow <b>\r\n~MARK~\r\n~CHARTBEGIN~\r\n^ Heading\r\n0123456789012345678901234567890123456789\r\n"
    "~CHARTEND~\r\n~DESBEGIN~\r\nTerm           description\r\n~DESEND~\r\n~DISBEGIN~\r\n" +
    std::string(44, 'A') +
    "BBB\r\n~DISEND~\r\n~ONE~\r\nWhite, grey\r\n~F7~\r\nbell\a here, back\b\bXX, feed\nnext, tab\t!\r\n";

std::string exported(const std::string& bytes, ExportFormat format) {
    auto document = std::make_unique<Document>();
    StringSource source(bytes);
    EXPECT_FALSE(readDocument(source, *document));
    std::string out;
    exportDocument(*document, format, "guide <1>", out);
    return out;
}

TEST(ExportDocument, TextIsWhatTheViewerShowsWithoutColour) {
    EXPECT_EQ(exported(sample, ExportFormat::Text), "Yellow <b>\n"
                                                    "^ Heading\n"
                                                    "0123456789012345678901234567890123456789\n"
                                                    "Term           description\n" +
                                                        std::string(44, 'A') +
                                                        "BBB\n"
                                                        "White, grey\n"
                                                        "bell here, baXX, feed\n"
                                                        "                     next, tab\xe2\x97\x8b!\n");
}

// Each line as the page draws it: its rows however many line feeds it holds,
// the rest of the row cleared from where a backspace left the cursor, and no
// row for the screen's own wrap after an 80-character line.
TEST(ExportDocument, TextRowsAreThePageRows) {
    // Each line feed goes one row down in the same column: "top", then
    // "a" in column 4 of the next row, "b" in column 5 of the one after...
    std::string thirtyFeeds = "top";
    std::string thirtyRows = "top\n";
    for (int i = 0; i < 30; ++i) {
        char letter = static_cast<char>('a' + i % 26);
        thirtyFeeds += std::string("\n") + letter;
        thirtyRows += std::string(3 + i, ' ') + letter + "\n";
    }
    struct Case {
        const char* name;
        std::string line;
        std::string text;
    };
    const Case cases[] = {
        {"a line with 30 line feeds keeps its first rows", thirtyFeeds, thirtyRows},
        {"a backspace at the end clears what it stepped back onto", "a\b\r\nxy\b", "\nx\n"},
        {"an 80-character line is one row", std::string(80, 'x'), std::string(80, 'x') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exported("~F7~\r\n" + c.line + "\r\n", ExportFormat::Text), c.text);
    }
}

TEST(ExportDocument, AnsiColoursEachRunOnBlack) {
    EXPECT_EQ(exported(sample, ExportFormat::Ansi),
              "\x1b[0;93;40mYellow <b>\x1b[0m\n"
              "\x1b[0;35;40m^ Heading\x1b[0m\n"
              "\x1b[0;31;40m0123456789012345678901234567890123\x1b[0;34;40m456789\x1b[0m\n"
              "\x1b[0;31;40mTerm           \x1b[0;94;40mdescription\x1b[0m\n"
              "\x1b[0;32;40m" +
                  std::string(44, 'A') +
                  "\x1b[0;31;40mBBB\x1b[0m\n"
                  "\x1b[0;97;40mWhite, \x1b[0;90;40mgrey\x1b[0m\n"
                  "\x1b[0;37;40mbell here, baXX, feed\x1b[0m\n"
                  "\x1b[0;37;40m                     next, tab\xe2\x97\x8b!\x1b[0m\n");
}

TEST(ExportDocument, AnsiBlinksWhereTheStyleBlinks) {
    // A plain style of 16 or more is drawn in its value AND 15, blinking:
    // 21 is magenta.
    Document document;
    document.lines[1] = LineText{2, {'h', 'i'}};
    document.styles[1] = 21;
    document.endIndex = 2;
    std::string out;
    exportDocument(document, ExportFormat::Ansi, "", out);
    EXPECT_EQ(out, "\x1b[0;5;35;40mhi\x1b[0m\n");
}

TEST(ExportDocument, HtmlEscapesEveryByteAndLinksTheMarks) {
    std::string page = exported(sample + "~F12~\r\n<script>alert(1)</script> & \" '\r\n", ExportFormat::Html);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("<title>guide &lt;1&gt;</title>"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos) << "a document's bytes became markup";
    EXPECT_NE(page.find("<span class=\"c12\">&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot; &#39;</span>"),
              std::string::npos);
    // The jump to mark 1 puts the line after the heading on the top row.
    EXPECT_NE(page.find("<a href=\"#mark-1\">Mark 1</a>"), std::string::npos);
    EXPECT_NE(page.find("<div class=\"line\"><a id=\"mark-1\"></a><span class=\"c4\">0123456789012345678901234567890123"
                        "</span><span class=\"c1\">456789</span></div>"),
              std::string::npos);
    EXPECT_NE(page.find("<span class=\"c14\">Yellow &lt;b&gt;</span>"), std::string::npos);
    EXPECT_NE(page.find("@media (prefers-reduced-motion: reduce) { .blink { animation: none; } }"), std::string::npos);
    EXPECT_EQ(page.find("http"), std::string::npos) << "the page needs nothing from outside";
}

// A named document is exported as the Linux view shows it: whole lines, its
// own characters byte for byte, a tab as spaces, control bytes as glyphs.
std::string exportedNamed(const std::string& bytes, ExportFormat format) {
    TempDirectory directory;
    directory.write("notes", bytes);
    NamedDocument document;
    EXPECT_FALSE(document.open((directory.path() + "/notes").c_str(), false));
    std::string out;
    std::string all;
    EXPECT_FALSE(exportNamedDocument(document, format, "notes", out, [&] {
        all += out;
        out.clear();
    }));
    return all + out;
}

TEST(ExportNamedDocument, TheViewsCharactersWholeLines) {
    std::string wide = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xe2\x80\x94 caf\xc3\xa9 \xe2\x82\xac e\xcc\x81";
    std::string longLine(300, 'w');
    EXPECT_EQ(exportedNamed("~F7~\n" + wide + "\n" + longLine + "\ntab\there\bbell\a\n", ExportFormat::Text),
              wide + "\n" + longLine +
                  "\ntab     here\xe2\x97\x98"
                  "bell\xe2\x80\xa2\n");
    // A combining mark on a blank shows, as on the screen.
    EXPECT_EQ(exportedNamed("~F7~\na \xcc\x81"
                            "b\n",
                            ExportFormat::Text),
              "a \xcc\x81"
              "b\n");
    EXPECT_EQ(exportedNamed("~F14~\r\n\xc9\xcd\xbb\r\n", ExportFormat::Ansi),
              "\x1b[0;93;40m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\x1b[0m\n");
}

TEST(ExportNamedDocument, HtmlLinksEveryMarkThatAKeyReaches) {
    std::string page = exportedNamed("~F7~\none\n~MARK~\ntwo\nthree\n~MARK~\n", ExportFormat::Html);
    EXPECT_NE(page.find("<div class=\"line\"><a id=\"mark-1\"></a><span class=\"c7\">three</span></div>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<div class=\"line\"><a id=\"mark-2\"></a></div>"), std::string::npos) << page;
    EXPECT_NE(page.find("<nav><a href=\"#mark-1\">Mark 1</a><a href=\"#mark-2\">Mark 2</a></nav>"), std::string::npos)
        << page;
}

// Long runs of plain lines go out the quick way; the rows must be those
// each line makes on its own. The ANSI writer takes every line one by one:
// without its colours, its rows are the text's.
std::string withoutColours(std::string ansi) {
    for (std::size_t at; (at = ansi.find('\x1b')) != std::string::npos;) ansi.erase(at, ansi.find('m', at) + 1 - at);
    return ansi;
}

// The lines the viewer finds in `bytes`.
std::int64_t viewedLines(const std::string& bytes) {
    TempDirectory directory;
    directory.write("notes", bytes);
    NamedDocument document;
    EXPECT_FALSE(document.open((directory.path() + "/notes").c_str(), false));
    EXPECT_FALSE(document.readOn([] { return false; }, [] { return true; }));
    return document.lines().knownLines();
}

TEST(ExportNamedDocument, PlainLinesInBulkMakeTheRowsEachLineMakes) {
    std::mt19937 random(80);
    const std::vector<std::string> pieces = {"word ", "line", "    ", " ", "x",          std::string(70, 'y'),
                                             "\t",    "\x01", "~",    "",  "caf\xc3\xa9"};
    for (const char* lineBreak : {"\n", "\r\n"}) {
        std::string text = "~F7~" + std::string(lineBreak);
        for (int line = 0; line < 400; ++line) {
            if (line % 97 == 50) text += std::string("~MARK~") + lineBreak;
            for (int piece = static_cast<int>(random() % 4); piece > 0; --piece) {
                // Mostly plain ASCII, so that runs of plain lines form.
                text += pieces[random() % 8 == 0 ? random() % pieces.size() : random() % 6];
            }
            text += lineBreak;
        }
        // Every length around the 64-byte blocks the quick way measures, with
        // blanks at the end across their edges.
        for (std::size_t length = 1; length <= 140; ++length) {
            std::size_t blanks = length % 7 == 0 ? length : length % 5;
            text += std::string(length - blanks, 'a') + std::string(blanks, ' ') + lineBreak;
        }
        for (std::size_t edge : {60, 64, 124, 128}) {
            for (std::size_t blanks : {1, 3, 8}) text += std::string(edge, 'a') + std::string(blanks, ' ') + lineBreak;
        }
        SCOPED_TRACE(lineBreak[0] == '\n' ? "LF" : "CR LF");
        std::string rows = exportedNamed(text, ExportFormat::Text);
        EXPECT_EQ(rows, withoutColours(exportedNamed(text, ExportFormat::Ansi)));
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), viewedLines(text));
    }
}

}  // namespace
