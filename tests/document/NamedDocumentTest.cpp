// The Linux view's reading of a document: any number of lines, found again
// from checkpoints; the PC's marker rules; the reading chosen from the first
// bytes; a byte-order mark dropped.

#include "document/NamedDocument.hpp"

#include "document/loadDocument.hpp"
#include "support/DocumentChecks.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class NamedDocumentTest : public testing::Test {
protected:
    TempDirectory directory;

    // Opens `bytes` as a named file and reads all of it.
    std::unique_ptr<NamedDocument> opened(const std::string& bytes) {
        directory.write("document", bytes);
        auto document = std::make_unique<NamedDocument>();
        EXPECT_FALSE(document->open((directory.path() + "/document").c_str(), false));
        EXPECT_FALSE(document->readOn([] { return false; }, [] { return true; }));
        EXPECT_TRUE(document->lines().complete());
        return document;
    }

    static std::string lineOf(NamedDocument& document, std::int64_t line) {
        std::string bytes;
        LineStyle style = 0;
        if (!document.lineBytes(line, 8 << 20, bytes, style)) return "(none)";
        return std::to_string(style) + "|" + bytes;
    }

    static std::vector<std::string> allLines(NamedDocument& document) {
        std::vector<std::string> lines;
        for (std::int64_t line = 1; line <= document.lines().knownLines(); ++line)
            lines.push_back(lineOf(document, line));
        return lines;
    }
};

// A hundred thousand lines: every one found again, however far apart, and
// the marks wherever they stand.
TEST_F(NamedDocumentTest, FindsEveryLineOfALongDocument) {
    for (const char* lineEnd : {"\r\n", "\n"}) {
        SCOPED_TRACE(lineEnd[0] == '\r' ? "CR LF" : "LF");
        std::string text = std::string("~F7~") + lineEnd;
        for (int i = 1; i <= 100000; ++i) {
            if (i == 10 || i == 600 || i == 99999) text += std::string("~MARK~") + lineEnd;
            text += "line " + std::to_string(i) + lineEnd;
        }
        auto document = opened(text);
        EXPECT_EQ(document->lines().knownLines(), 100000);
        EXPECT_EQ(document->lines().marks(), (std::vector<std::int64_t>{10, 600, 99999}));
        for (std::int64_t line : {100000, 1, 50000, 1024, 1025, 99999, 2}) {
            EXPECT_EQ(lineOf(*document, line), "7|line " + std::to_string(line));
        }
        EXPECT_EQ(lineOf(*document, 100001), "(none)");
    }
}

// The same lines, styles and marks as the PC's loader finds, where the PC
// keeps them whole.
TEST_F(NamedDocumentTest, ReadsMarkersAsThePcDoes) {
    const std::string documents[] = {
        "~F3~\r\n~DESBEGIN~\r\nW\r\n~CHARTBEGIN~\r\nX\r\n~CHARTEND~\r\nY\r\n~DESEND~\r\nZ\r\n",
        "~F2~\r\n\r\n\r\ntext\r\n\r\nafter an empty line\r\n~MARK~\r\n~mark~\r\n ~F2~ shown\r\n~ONE~",
        "a\rb\r\r\nc\r\n\r\n",
        "first\x1a"
        "after the end\r\n",
        "~F14~\nunix\nlines\n~MARK~\n",
    };
    for (const std::string& bytes : documents) {
        SCOPED_TRACE(bytes);
        auto document = opened(bytes);
        Document pc;
        StringSource source(bytes);
        ASSERT_FALSE(readDocument(source, pc, document->reading()));
        EXPECT_EQ(allLines(*document), storedLines(pc));
        std::vector<int> pcMarks = recordedMarks(pc);
        std::vector<std::int64_t> marks(pcMarks.begin(), pcMarks.end());
        EXPECT_EQ(document->lines().marks(), marks);
    }
}

// A line longer than a checkpoint's block stands alone: the lines after it
// are found without reading it again.
TEST_F(NamedDocumentTest, LinesAfterAVeryLongLine) {
    std::string text = "~F7~\nshort\n" + std::string(3 * 1024 * 1024, 'x') + "\nafter\n~MARK~\nlast";
    auto document = opened(text);
    EXPECT_EQ(document->lines().knownLines(), 4);
    EXPECT_EQ(lineOf(*document, 4), "7|last");
    EXPECT_EQ(lineOf(*document, 3), "7|after");
    EXPECT_EQ(lineOf(*document, 2).size(), 2 + 3u * 1024 * 1024);
    EXPECT_EQ(document->lines().marks(), (std::vector<std::int64_t>{4}));
}

// How the first bytes choose the reading, and what makes a document no text.
TEST(TextKind, TheFirstBytesDecide) {
    struct Case {
        const char* name;
        std::string sample;
        bool unixLineEnds;
        bool utf8;
        bool byteOrderMark;
        bool text;
    };
    const Case cases[] = {
        {"a PC document", "~F7~\r\n\xc9\xcd\xbb\r\n", false, false, false, true},
        {"plain ASCII with CR LF", "abc\r\n", false, false, false, true},
        {"plain ASCII with LF: UTF-8, as Linux writes", "abc\n", true, true, false, true},
        {"UTF-8 with CR LF", "caf\xc3\xa9\r\n", false, true, false, true},
        {"a byte-order mark", "\xef\xbb\xbfhello\n", true, true, true, true},
        {"invalid UTF-8 with LF", "\xff\xfe\n", true, false, false, true},
        {"a NUL byte", std::string("ab\0cd\n", 6), true, true, false, false},
        {"gzip", "\x1f\x8b\x08\x00", true, false, false, false},
        {"xz",
         std::string("\xfd"
                     "7zXZ\0rest",
                     10),
         true, false, false, false},
        {"zstd", "\x28\xb5\x2f\xfdrest", true, false, false, false},
        {"bzip2", "BZh91AY&SY", true, true, false, false},
        {"a word that begins like bzip2", "BZhello\n", true, true, false, true},
        {"a CR after a Ctrl-Z does not count", "abc\n\x1a\r\n", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextKind kind = inspectText(c.sample, true);
        EXPECT_EQ(kind.reading.unixLineEnds, c.unixLineEnds);
        EXPECT_EQ(kind.reading.utf8, c.utf8);
        EXPECT_EQ(kind.byteOrderMark, c.byteOrderMark);
        EXPECT_EQ(kind.notText == nullptr, c.text);
    }
}

TEST_F(NamedDocumentTest, AByteOrderMarkIsNoPartOfTheText) {
    for (const char* bytes : {"\xef\xbb\xbf~F7~\r\nfirst\r\n", "\xef\xbb\xbf~F7~\nfirst\n"}) {
        auto document = opened(bytes);
        EXPECT_TRUE(document->kind().byteOrderMark);
        EXPECT_EQ(allLines(*document), (std::vector<std::string>{"7|first"}));
    }
}

}  // namespace
