/*
 * Checks the warnings and notes the document checker gives, one case per trap, each expected as a
 * whole line naming "doc" and a line number. The helper writes the bytes to a temporary file and
 * loads it with loadDocument, with the checker attached, so the checker sees the document as the
 * viewer reads it. checker.finish() runs after the load, and whatever it reports joins the same
 * list in the same order.
 */
#include "author/checkDocument.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The checker's lines for `bytes`, read as the viewer reads them.
std::vector<std::string> check(const std::string& bytes) {
    TempDirectory directory;
    directory.write("doc", bytes);
    std::string path = directory.path() + "/doc";
    auto document = std::make_unique<Document>();
    std::vector<std::string> lines;
    // Each diagnostic becomes one line through diagnosticLine, with the file shown as "doc", in
    // the order the checker reports it; the expected tables list them in that order.
    DocumentChecker checker([&](const Diagnostic& diagnostic) { lines.push_back(diagnosticLine("doc", diagnostic)); });
    Reading reading;
    // Every case expects the load to report no failure: the findings arrive through the checker,
    // not as a failed load. The null argument is where runViewer passes its break check, so no
    // break can stop this load.
    EXPECT_FALSE(loadDocument({DocumentSource::Kind::NamedFile, path.c_str()}, *document, reading, nullptr, &checker));
    // Comes after the load, so anything the checker can only report once it has seen every line is
    // still collected before the lines are returned.
    checker.finish();
    return lines;
}

using Lines = std::vector<std::string>;

TEST(CheckDocument, NamesEachTrapWithItsLine) {
    // Each case pairs a document's bytes with the exact diagnostics it should produce, in order.
    // An empty list means the checker must stay silent.
    struct Case {
        const char* name;
        std::string document;
        Lines diagnostics;
    };
    const Case cases[] = {
        {"a clean document", "~F7~\r\nfine\r\n", {}},
        {"a long line",
         "~F7~\r\n" + std::string(83, 'x') + "\r\n",
         {"doc:2: warning: line of 83 characters: only the first 80 are shown, 3 are cut"}},
        {"a line of exactly 80",
         "~F7~\r\n" + std::string(80, 'x') + "\r\n",
         {"doc:2: warning: line fills all 80 columns of its row, so a blank row follows it on the screen and the "
          "rest of the page moves down a row"}},
        {"a marker in lower case",
         "~F7~\r\n~mark~\r\ntext\r\n",
         {"doc:2: warning: \"~mark~\" begins with ~ but is no marker: it is hidden and does nothing; did you mean "
          "\"~MARK~\"? Letter case counts"}},
        {"a marker with a trailing blank",
         "~F7~\r\n~MARK~ \r\ntext\r\n",
         {"doc:2: warning: \"~MARK~ \" begins with ~ but is no marker: it is hidden and does nothing; did you mean "
          "\"~MARK~\", without the trailing blank?"}},
        {"a colour that does not exist",
         "~F7~\r\n~F16~\r\ntext\r\n",
         {"doc:2: warning: \"~F16~\" begins with ~ but is no marker: it is hidden and does nothing; there is no "
          "colour 16: the colour markers are ~F1~ to ~F15~"}},
        {"a misspelt marker",
         "~F7~\r\n~DESBEGN~\r\ntext\r\n",
         {"doc:2: warning: \"~DESBEGN~\" begins with ~ but is no marker: it is hidden and does nothing; did you mean "
          "\"~DESBEGIN~\"?"}},
        {"text before the first colour marker",
         "first\r\nsecond\r\n~F7~\r\nthird\r\n",
         {"doc:1: warning: 2 lines drawn in colour 0 (black), which does not show on the black screen: start the "
          "document with a colour marker such as ~F7~"}},
        {"a section inside a section",
         "~F3~\r\n~DESBEGIN~\r\nW\r\n~CHARTBEGIN~\r\nX\r\n~CHARTEND~\r\nY\r\n~DESEND~\r\nZ\r\n",
         {"doc:4: warning: ~CHARTBEGIN~ inside the ~DESBEGIN~ section begun on line 2: sections do not nest, so "
          "colour 3 (cyan) from before line 2 is lost, and the end markers bring back the description style"}},
        {"an end marker with no section open",
         "~F7~\r\n~DISEND~\r\ntext\r\n",
         {"doc:2: warning: ~DISEND~ ends no section: it brings back colour 0 (black)",
          "doc:3: warning: a line drawn in colour 0 (black), which does not show on the black screen"}},
        {"a tenth mark",
         "~F7~\r\n" +
             [] {
                 std::string marks;
                 for (int i = 1; i <= 10; ++i) marks += "~MARK~\r\nline\r\n";
                 return marks;
             }(),
         {"doc:20: warning: mark 10: no key reaches it, the digit keys reach marks 1 to 9"}},
        {"lines past the 499th",
         "~F7~\r\n" +
             [] {
                 std::string lines;
                 for (int i = 1; i <= 503; ++i) lines += "line\r\n";
                 return lines;
             }(),
         {"doc:501: warning: the PC program keeps 499 lines: the 4 lines from here on are never read as "
          "zun1995.dat (velor FILE shows every line)"}},
        {"a Ctrl-Z before the end",
         "~F7~\r\ntext\r\n\x1a"
         "after\r\n",
         {"doc:3: warning: Ctrl-Z (byte 26) ends the text here: the 7 bytes after it are not read"}},
        {"a Ctrl-Z at the very end, as DOS wrote it", "~F7~\r\ntext\r\n\x1a", {}},
        {"bytes that act on the screen",
         "~F7~\r\nding\a dong\a, one\ntwo, XX\b\bOK\r\n",
         {"doc:2: warning: bell at columns 5 and 11: the terminal rings each time the page is drawn",
          "doc:2: warning: backspace at columns 25 and 26: the cursor steps back, and the next character overwrites "
          "the one before",
          "doc:2: warning: line feed at column 17: the line goes on one row lower, in the same column, and the rest "
          "of the page moves down a row"}},
        {"lines as editors count them: an LF alone starts one too",
         "~F14~\r\nHello\nworld\r\n~mark~\r\nx\r\n",
         {"doc:2: warning: line feed at column 6: the line goes on one row lower, in the same column, and the rest "
          "of the page moves down a row",
          "doc:4: warning: \"~mark~\" begins with ~ but is no marker: it is hidden and does nothing; did you mean "
          "\"~MARK~\"? Letter case counts"}},
        {"79 characters and a bell do not fill the row",
         "~F7~\r\n" + std::string(79, 'x') + "\a\r\n",
         {"doc:2: warning: bell at column 80: the terminal rings each time the page is drawn"}},
        {"one character cut",
         "~F7~\r\n" + std::string(81, 'x') + "\r\n",
         {"doc:2: warning: line of 81 characters: only the first 80 are shown, 1 is cut"}},
        {"one byte after a Ctrl-Z",
         "~F7~\r\ntext\r\n\x1a!",
         {"doc:3: warning: Ctrl-Z (byte 26) ends the text here: the 1 byte after it is not read"}},
        {"a byte-order mark before PC text",
         "\xef\xbb\xbf~F7~\r\n\xc9\xcd\r\n",
         {"doc:1: note: the file begins with a byte-order mark: velor FILE leaves it out, but as zun1995.dat the "
          "first line begins with \"\u2229\u2557\u2510\"",
          "doc:1: warning: 2 lines drawn in colour 0 (black), which does not show on the black screen: start the "
          "document with a colour marker such as ~F7~"}},
        {"Unix line ends and UTF-8",
         "~F7~\nCaf\xc3\xa9\n",
         {"doc:1: note: the file has no CR: each LF ends a line (Unix line ends)",
          "doc:1: note: read as UTF-8; characters code page 437 lacks show as \"?\""}},
    };
    for (const Case& c : cases) {
        // Comparing whole vectors checks the count, the order and the wording at once, so an extra
        // or missing diagnostic fails the case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check(c.document), c.diagnostics);
    }
}

}  // namespace
