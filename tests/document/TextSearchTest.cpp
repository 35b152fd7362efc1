// Search in a named document's own characters: the case rules, code page
// 437 against UTF-8, marker lines left out, both ways through the document.

#include "document/TextSearch.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Matches are byte ranges [begin, end) in the line. In UTF-8, "CAF\xc3\x89" spans 0 to 5 because
// its last letter takes two bytes. The same word in code page 437 spans 0 to 4.
TEST(SearchPattern, MatchesInTheDocumentsOwnCharacters) {
    struct Case {
        const char* name;
        std::u32string pattern;
        std::string line;
        bool utf8;
        Ranges matches;
    };
    // A pattern without capitals ignores case; one capital makes case count, so "Needle" skips
    // "needle" at 2. "aaaa" gives [0,2) and [2,4), never also [1,3).
    const Case cases[] = {
        {"no capitals: case is ignored", U"needle", "a NeEdLe and a needle", true, {{2, 8}, {15, 21}}},
        {"a capital: case counts", U"Needle", "a needle and a Needle", true, {{15, 21}}},
        {"an accented letter in UTF-8", U"caf\u00e9", "CAF\xc3\x89 caf\xc3\xa9", true, {{0, 5}, {6, 11}}},
        {"the same letters in code page 437", U"caf\u00e9", "CAF\x90 caf\x82", false, {{0, 4}, {5, 9}}},
        {"box drawing in code page 437", U"\u2554\u2550", "  \xc9\xcd\xbb", false, {{2, 4}}},
        {"Greek ignores case", U"\u03b1\u03b2", "\xce\x91\xce\x92", true, {{0, 4}}},
        {"a Japanese word", U"\u65e5\u672c", "x\xe6\x97\xa5\xe6\x9c\xac", true, {{1, 7}}},
        {"matches do not overlap", U"aa", "aaaa", true, {{0, 2}, {2, 4}}},
        {"a character code page 437 lacks finds nothing there", U"\u20ac", "? euro", false, {}},
        {"an invalid byte matches nothing typed",
         U"?",
         "a\xff"
         "b",
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument says whether the line is read as UTF-8 or as code page 437.
        SearchPattern pattern(c.pattern, c.utf8);
        Ranges found;
        pattern.matchesIn(c.line, found);
        EXPECT_EQ(found, c.matches);
    }
}

class FindLineTest : public testing::Test {
protected:
    TempDirectory directory;

    // The line found searching `bytes` for `pattern` from `from`, or 0.
    std::int64_t find(const std::string& bytes, std::u32string pattern, std::int64_t from, bool forward) {
        directory.write("notes", bytes);
        NamedDocument document;
        EXPECT_FALSE(document.open((directory.path() + "/notes").c_str(), false));
        EXPECT_FALSE(document.readOn([] { return false; }, [] { return true; }));
        // The pattern is compiled for the reading chosen for the file, so a UTF-8 pattern can
        // search a code page 437 document.
        SearchPattern compiled(std::move(pattern), document.reading().utf8);
        std::optional<FileFailure> failure;
        auto line = findLine(
            document, compiled, from, forward, [](std::uint64_t) { return true; }, failure);
        EXPECT_FALSE(failure);
        // No match comes back as 0, which is never a real line because lines count from 1.
        return line.value_or(0);
    }
};

// Lines 1 to 6 hold one, two, "needle" (3), a marker line that says needle,
// five, "Needle" (5), and a wide line with needle far in (6).
TEST_F(FindLineTest, FindsTheNextOrTheLastLineThatMatches) {
    std::string document =
        "~F7~\none\ntwo\na needle\n~needle~\nfive\nNeedle again\n" + std::string(5000, ' ') + "needle\n";
    struct Case {
        const char* name;
        std::u32string pattern;
        std::int64_t from;
        bool forward;
        std::int64_t line;
    };
    // Forward search includes the start line: from 6 finds 6. Backward search starts before it:
    // from 5 finds 3, although "Needle again" on 5 matches a pattern without capitals.
    const Case cases[] = {
        {"forward from the top", U"needle", 1, true, 3},
        {"forward past a match; the marker line is no text", U"needle", 4, true, 5},
        {"a capital counts", U"Needle", 1, true, 5},
        {"far into a long line", U"needle", 6, true, 6},
        {"nothing after the last", U"needle", 7, true, 0},
        {"back from the end", U"needle", 7, false, 6},
        {"back from a match", U"needle", 5, false, 3},
        {"nothing before the first", U"needle", 3, false, 0},
        {"a pattern with no anchor", U"\u00e9\u00e9", 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find(document, c.pattern, c.from, c.forward), c.line);
    }
}

TEST_F(FindLineTest, ACodePage437DocumentFromAUtf8Pattern) {
    std::string document = "~F7~\r\nfirst\r\nCaf\x82 \xc9\xcd\xbb\r\nlast\r\n";
    EXPECT_EQ(find(document, U"caf\u00e9", 1, true), 2);
    EXPECT_EQ(find(document, U"\u2554\u2550\u2557", 1, true), 2);
}

}  // namespace
