/*
 * Tests how document bytes become a Document. readDocument runs over an in-memory StringSource to
 * check the line, style and mark rules. loadDocument checks opening a file and choosing a Reading,
 * that is Unix line ends and UTF-8. LineReader is checked for skipping lines exactly as reading
 * them would. Expected lines are written as "style|text", the form storedLines produces, and
 * loaded documents are also checked with invariantProblem.
 */
#include "document/loadDocument.hpp"
#include "document/LineReader.hpp"

#include "support/DocumentChecks.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Marks = std::vector<int>;

std::string repeated(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

std::string numberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// 80 characters is the longest line kept whole; the cases probe the cut with 80, 81 and 5080
// characters before the break.
const std::string eighty(80, 'x');

// lines is the expected storedLines output as "style|text"; marks is the expected recordedMarks
// output.
struct LoadCase {
    const char* name;
    std::string file;
    Lines lines;
    Marks marks;
};

// Traced from the cases: ~F1~ sets style 1, ~ONE~ 18, ~CHARTBEGIN~ 16, ~DESBEGIN~ 17 and
// ~DISBEGIN~ 19, and a marker line is never stored. In "marks in one run share a slot", the two
// marks before "b" both record 2, the slot "b" fills, and the trailing mark records 3, which is
// endIndex for two lines. Ten marks keep only the first nine.
const LoadCase loadCases[] = {
    {"empty file", "", {}, {}},
    {"first byte 26",
     "\x1a"
     "abc\r\n",
     {},
     {}},
    {"last line without a break", "abc\r\ndef", {"0|abc", "0|def"}, {}},
    {"a final break adds no line", "abc\r\n", {"0|abc"}, {}},
    {"two final breaks store an empty line", "abc\r\n\r\n", {"0|abc", "0|"}, {}},
    {"empty first line is content", "\r\nabc", {"0|", "0|abc"}, {}},
    {"empty line after content is content", "abc\r\n\r\ndef", {"0|abc", "0|", "0|def"}, {}},
    {"CR alone ends a line", "ab\rcd", {"0|ab", "0|cd"}, {}},
    {"CR CR LF gives an empty line between", "ab\r\r\ncd", {"0|ab", "0|", "0|cd"}, {}},
    {"LF-only breaks read as one line", "ab\ncd\n", {"0|ab\ncd\n"}, {}},
    {"LF-only file is cut at 80 bytes", repeated("abcdefghi\n", 10), {"0|" + repeated("abcdefghi\n", 8)}, {}},
    {"byte 26 ends the text inside a line",
     "abc\x1a"
     "def\r\nghi",
     {"0|abc"},
     {}},
    {"80 characters are kept whole", eighty + "\r\nnext", {"0|" + eighty, "0|next"}, {}},
    {"81 characters are cut to 80", eighty + "y\r\nnext", {"0|" + eighty, "0|next"}, {}},
    {"a long line's rest is skipped to its break",
     eighty + std::string(5000, 'y') + "\r\nnext",
     {"0|" + eighty, "0|next"},
     {}},
    {"a 26 in a long line's rest ends the text",
     eighty + "yy\x1a"
              "zz\r\nnext",
     {"0|" + eighty},
     {}},
    {"a cut line can start with a marker", "~F2~" + std::string(90, 'y') + "\r\nabc", {"0|abc"}, {}},
    {"colour markers", "~F1~\r\na\r\n~F9~\r\nb\r\n~F15~\r\nc\r\n~ONE~\r\nd", {"1|a", "9|b", "15|c", "18|d"}, {}},
    {"section markers",
     "~CHARTBEGIN~\r\na\r\n~CHARTEND~\r\n~DESBEGIN~\r\nb\r\n~DESEND~\r\n~DISBEGIN~\r\nc\r\n~DISEND~\r\nd",
     {"16|a", "17|b", "19|c", "0|d"},
     {}},
    {"end marker restores the style before the begin marker",
     "~F3~\r\n~DISBEGIN~\r\na\r\n~DISEND~\r\nb",
     {"19|a", "3|b"},
     {}},
    {"sections share one saved style",
     "~F3~\r\n~DESBEGIN~\r\nW\r\n~CHARTBEGIN~\r\nX\r\n~CHARTEND~\r\nY\r\n~DESEND~\r\nZ",
     {"17|W", "16|X", "17|Y", "17|Z"},
     {}},
    {"end marker before any begin gives the starting style", "~F4~\r\na\r\n~CHARTEND~\r\nb", {"4|a", "0|b"}, {}},
    {"colour markers keep the saved style", "~F2~\r\n~DESBEGIN~\r\n~F5~\r\na\r\n~DESEND~\r\nb", {"5|a", "2|b"}, {}},
    {"empty lines after a marker are skipped", "~F2~\r\n\r\n\r\nabc\r\n\r\nd", {"2|abc", "2|", "2|d"}, {}},
    {"unrecognised markers: trailing blank, lower case, lone tilde",
     "~MARK~ \r\n~mark~\r\n~\r\n~F16~\r\n\r\nabc",
     {"0|abc"},
     {}},
    {"a blank before a tilde makes content", "~F2~\r\n ~F3~\r\nabc", {"2| ~F3~", "2|abc"}, {}},
    {"mark as first line", "~MARK~\r\nabc", {"0|abc"}, {1}},
    {"marks in one run share a slot; a last mark records endIndex",
     "a\r\n~MARK~\r\n~MARK~\r\nb\r\n~MARK~",
     {"0|a", "0|b"},
     {2, 2, 3}},
    {"marker lines only", "~F2~\r\n~MARK~\r\n\r\n~MARK~\r\n", {}, {1, 1}},
    {"a tenth mark is dropped", repeated("~MARK~\r\nx\r\n", 10), Lines(10, "0|x"), {1, 2, 3, 4, 5, 6, 7, 8, 9}},
};

// Every case also reads one byte at a time, so that each break, marker and
// long line also falls across a buffer boundary.
TEST(LoadDocument, FollowsTheFileFormat) {
    // Each case runs twice, once with the whole file in one read and once one byte per read.
    for (const LoadCase& c : loadCases) {
        for (std::size_t chunk : {SIZE_MAX, std::size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + (chunk == 1 ? ", read byte by byte" : ""));
            // A fresh Document for every run, so nothing carries between cases.
            auto document = std::make_unique<Document>();
            StringSource source(c.file, chunk);
            EXPECT_FALSE(readDocument(source, *document));
            EXPECT_EQ(storedLines(*document), c.lines);
            EXPECT_EQ(recordedMarks(*document), c.marks);
            // endIndex is one past the last stored line, so an empty result expects 1.
            EXPECT_EQ(document->endIndex, static_cast<int>(c.lines.size()) + 1);
            EXPECT_EQ(invariantProblem(*document), "");
        }
    }
}

TEST(LoadDocument, StoresAtMost499LinesAndReadsNothingAfterThem) {
    auto document = std::make_unique<Document>();
    std::string file = numberedLines(499) + "~MARK~\r\n~F4~\r\n" + numberedLines(100);
    StringSource source(file);
    readDocument(source, *document);
    EXPECT_EQ(document->endIndex, 500);
    EXPECT_EQ(document->lines[499].view(), "line 499");
    EXPECT_EQ(document->markCount, 0);
    EXPECT_EQ(invariantProblem(*document), "");
}

// The mark records slot 2, where the next line would go. The text ends there, so slot 2 keeps
// length 0 and style 0, and endIndex stays 2.
TEST(LoadDocument, TextEndingInAMarkerRunLeavesTheSlotEmpty) {
    auto document = std::make_unique<Document>();
    StringSource source("abc\r\n~F2~\r\n~MARK~");
    readDocument(source, *document);
    EXPECT_EQ(document->endIndex, 2);
    EXPECT_EQ(document->lines[2].length, 0);
    EXPECT_EQ(document->styles[2], 0);
    EXPECT_EQ(recordedMarks(*document), Marks{2});
}

// Fails every read after the first `good` bytes.
class FailingSource final : public ByteSource {
public:
    // Holds a view only, so the string passed in must outlive the source; the tests pass literals.
    explicit FailingSource(std::string_view good) : good(good) {}
    ReadResult read(std::span<char> buffer) override {
        // Once the good bytes are used up, every read returns no bytes and a Read failure with
        // code 30.
        if (good.empty()) return {0, FileFailure{FileOperation::Read, 30}};
        // copy takes only what fits in buffer, so a small buffer drains the good bytes over
        // several reads.
        std::size_t count = good.copy(buffer.data(), buffer.size());
        good.remove_prefix(count);
        return {count, std::nullopt};
    }

private:
    std::string_view good;
};

TEST(LoadDocument, StopsAtAFailedRead) {
    auto document = std::make_unique<Document>();
    // "ab\r\n" reads fine and the next read fails; readDocument must return that failure,
    // operation and code unchanged.
    FailingSource source("ab\r\n");
    auto failure = readDocument(source, *document);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->operation, FileOperation::Read);
    EXPECT_EQ(failure->code, 30);
}

// A default source with an empty current directory: as the next test shows, it looks for
// zun1995.dat there. It fails at Open with 2, the code ENOENT maps to, and stopped stays false.
TEST(LoadDocument, ReportsTheOperationThatFailed) {
    TempDirectory directory;
    CurrentDirectory inside(directory.path());
    auto document = std::make_unique<Document>();
    Reading reading;
    auto failure = loadDocument({}, *document, reading);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->operation, FileOperation::Open);
    EXPECT_EQ(failure->code, 2);
    EXPECT_FALSE(failure->stopped);
}

// The file is written before the directory is made current, and ~F14~ gives "hello" style 14.
TEST(LoadDocument, ReadsTheNamedFileFromTheCurrentDirectory) {
    TempDirectory directory;
    directory.write("zun1995.dat", "~F14~\r\nhello\r\n");
    CurrentDirectory inside(directory.path());
    auto document = std::make_unique<Document>();
    Reading reading;
    EXPECT_FALSE(loadDocument({}, *document, reading));
    EXPECT_EQ(storedLines(*document), Lines{"14|hello"});
}

// Loads `bytes` as a named document file and tells the reading chosen.
struct Loaded {
    // Each Loaded owns its own Document, so two loads can be compared side by side.
    std::unique_ptr<Document> document = std::make_unique<Document>();
    Reading reading;
};

// The document is read from the temporary directory before that directory goes out of scope at the
// return. A load failure shows up through the EXPECT inside this helper.
Loaded loadFile(const std::string& bytes) {
    TempDirectory directory;
    directory.write("document", bytes);
    Loaded loaded;
    std::string path = directory.path() + "/document";
    EXPECT_FALSE(loadDocument({DocumentSource::Kind::NamedFile, path.c_str()}, *loaded.document, loaded.reading));
    return loaded;
}

// As the cases use them, the first field of Reading is Unix line ends and the second is UTF-8;
// both false is the PC's reading.
constexpr Reading Pc{};
constexpr Reading Unix{true, false};
constexpr Reading Utf8{false, true};
constexpr Reading UnixUtf8{true, true};

// The PC's reading for a PC document; Unix line ends only where the file has
// no CR at all; UTF-8 only where all of it is valid UTF-8 and it matters.
TEST(LoadDocument, ChoosesTheReadingTheDocumentWasWrittenIn) {
    struct Case {
        const char* name;
        std::string bytes;
        Reading reading;
        Lines lines;
    };
    // "plain text written on Linux" has no colour marker yet expects style 7, while its CR LF twin
    // expects 0. In "one CR keeps the PC's reading", one CR LF makes the whole file PC, so the LFs
    // stay inside lines. In the UTF-8 cases the stored bytes are code page 437, so 85 two-byte
    // characters become 80 one-byte ones after the cut.
    const Case cases[] = {
        {"code page 437 with CR LF", "~F7~\r\nCaf\x82 \xc9\xcd\xbb\r\n", Pc, {"7|Caf\x82 \xc9\xcd\xbb"}},
        {"plain ASCII with CR LF", "~F7~\r\nplain\r\n", Pc, {"7|plain"}},
        {"Unix line ends", "~F7~\nplain\n", Unix, {"7|plain"}},
        {"plain text written on Linux shows, in light grey", "one\ntwo\n", Unix, {"7|one", "7|two"}},
        {"a PC document begins in black", "one\r\ntwo\r\n", Pc, {"0|one", "0|two"}},
        {"Unix line ends, code page 437", "~F7~\nCaf\x82\n", Unix, {"7|Caf\x82"}},
        {"UTF-8 with Unix line ends",
         "~F7~\nCaf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n",
         UnixUtf8,
         {"7|Caf\x82 \xc9\xcd\xbb"}},
        {"UTF-8 with CR LF", "~F7~\r\nCaf\xc3\xa9\r\n", Utf8, {"7|Caf\x82"}},
        {"one CR keeps the PC's reading, LFs and all",
         "first\nsecond\r\nthird\n",
         Pc,
         {"0|first\nsecond", "0|third\n"}},
        {"UTF-8 here, code page 437 there", "~F7~\r\n\xc3\xa9 and \x82\r\n", Pc, {"7|\xc3\xa9 and \x82"}},
        {"characters the code page lacks, or would act on",
         "~F7~\n\xe2\x82\xac \xe2\x99\xaa \xe2\x80\xa2 \xe2\x86\x92\n",
         UnixUtf8,
         {"7|? ? ? ?"}},
        {"80 characters of UTF-8 are 80, not 80 bytes",
         "~F7~\n" + repeated("\xc3\xa9", 85) + "\nnext\n",
         UnixUtf8,
         {"7|" + repeated("\x82", 80), "7|next"}},
    };
    // Every case goes through a real file by way of loadFile, so both the reading chosen and the
    // lines come from loadDocument.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded = loadFile(c.bytes);
        EXPECT_EQ(loaded.reading, c.reading);
        EXPECT_EQ(storedLines(*loaded.document), c.lines);
    }
}

// A document written on Linux shows as its PC twin does, marks and all.
TEST(LoadDocument, LinuxDocumentsLoadAsTheirPcTwins) {
    // The same content as the next string, written with CR LF and single code page 437 bytes.
    const std::string pc = "~F14~\r\n\xc9\xcd\xcd\xbb Caf\x82\r\n~MARK~\r\n\r\n~DESBEGIN~\r\nTerm      \x84 d\x82"
                           "finition\r\n"
                           "~DESEND~\r\n\r\nlast line\r\n";
    const std::string linux =
        "~F14~\n\xe2\x95\x94\xe2\x95\x90\xe2\x95\x90\xe2\x95\x97 Caf\xc3\xa9\n~MARK~\n\n~DESBEGIN~\n"
        "Term      \xc3\xa4 d\xc3\xa9"
        "finition\n~DESEND~\n\nlast line\n";
    // The readings are asserted first, so the comparisons below only run when each file was taken
    // as intended.
    Loaded twin = loadFile(pc);
    Loaded written = loadFile(linux);
    ASSERT_EQ(twin.reading, Pc);
    ASSERT_EQ(written.reading, UnixUtf8);
    EXPECT_EQ(storedLines(*written.document), storedLines(*twin.document));
    EXPECT_EQ(recordedMarks(*written.document), recordedMarks(*twin.document));
    EXPECT_EQ(written.document->endIndex, twin.document->endIndex);
}

// A real PC document, with box drawing and accented letters, is never taken
// for UTF-8: its bytes above 127 are not UTF-8's.
TEST(LoadDocument, TheSampleIsReadAsThePcReadIt) {
    // Opened in binary mode so CR LF pairs reach the loader unchanged.
    std::ifstream sample(VELOR_SAMPLE, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    // An empty or missing sample stops here, instead of letting the comparisons below pass on
    // nothing.
    ASSERT_FALSE(bytes.empty());
    Loaded loaded = loadFile(bytes);
    EXPECT_EQ(loaded.reading, Pc);
    // The two-argument readDocument over the same bytes gives the PC rules directly; equal lines
    // show that the file route applied nothing more.
    auto viaSource = std::make_unique<Document>();
    StringSource source(bytes);
    ASSERT_FALSE(readDocument(source, *viaSource));
    EXPECT_EQ(storedLines(*loaded.document), storedLines(*viaSource));
}

}  // namespace

namespace {

// What a reader passes over from line `readFirst` on: the lines, then the
// next editor line and where the text ended.
struct Passed {
    // lines counts lines passed, whether read or skipped; nextLine and endedAtCtrlZ are taken from
    // the reader once the text has ended.
    std::int64_t lines = 0;
    std::int64_t nextLine = 0;
    bool endedAtCtrlZ = false;
    bool operator==(const Passed&) const = default;
};

// Reads up to readFirst lines, then either counts the rest with one skipLines call or reads them
// one by one. Both paths must give the same Passed.
Passed passLines(std::string_view text, bool unixLineEnds, std::size_t chunk, int readFirst, bool skip) {
    StringSource source(text, chunk);
    LineReader reader(source, unixLineEnds);
    LineText line;
    Passed passed;
    // Stops early when the text ends before readFirst lines, as with "" or "a".
    for (; passed.lines < readFirst && !reader.textEnded(); ++passed.lines) reader.readLine(line);
    if (skip) passed.lines += reader.skipLines();
    for (; !reader.textEnded(); ++passed.lines) reader.readLine(line);
    passed.nextLine = reader.nextLine();
    passed.endedAtCtrlZ = reader.endedAtCtrlZ();
    return passed;
}

}  // namespace

// Counting the lines no one reads must count them as reading them would:
// every mix of breaks, a Ctrl-Z, and reads that cut the text anywhere.
TEST(LineReader, SkipsLinesAsItWouldReadThem) {
    // A fixed seed, so the same 300 random texts come back on every run.
    std::mt19937 random(1995);
    std::vector<std::string> texts = {"",       "a",      "\r\n",
                                      "\r",     "\n",     "\r\n\n",
                                      "\r\r\n", "a\r\nb", "a\r\n\x1a b\r\n",
                                      "\n\r",   "x\x1a",  std::string(300, 'a') + "\r\n" + std::string(200, '\n')};
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int length = static_cast<int>(random() % 100); length > 0; --length)
            text += "ab\r\n\r\n\x1a"[random() % 7];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        for (bool unixLineEnds : {false, true}) {
            // Chunks of 1, 3 and 70 bytes put read boundaries inside CR LF pairs and inside the
            // 300-byte line; SIZE_MAX gives the whole text in one read.
            for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{70}, SIZE_MAX}) {
                for (int readFirst : {0, 1, 2}) {
                    SCOPED_TRACE(::testing::PrintToString(text) + (unixLineEnds ? " unix" : " pc") + " chunk " +
                                 std::to_string(chunk) + " after " + std::to_string(readFirst));
                    EXPECT_EQ(passLines(text, unixLineEnds, chunk, readFirst, true),
                              passLines(text, unixLineEnds, chunk, readFirst, false));
                }
            }
        }
    }
}
