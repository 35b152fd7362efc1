// A row of the Linux view: one stored line, whole, from the column the view
// starts at; nothing moves the cursor, nothing wraps, and a cut mark says
// where a line goes on past the right edge.

#include "display/ViewPage.hpp"

#include "display/ViewText.hpp"
#include "support/ScreenRows.hpp"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace {

struct RowCase {
    const char* name;
    int width;
    std::string bytes;
    bool utf8;
    std::int64_t left;
    std::string text;     // as the row shows it, trailing blanks cut
    std::string colours;  // the first cells' foregrounds, one hex digit each
};

// Draws `bytes` in light grey (or `style`) on a row `width` columns wide.
CellGrid row(const std::string& bytes, int width, bool utf8, std::int64_t left = 0, LineStyle style = 7,
             bool unicode = true) {
    CellGrid grid(2, width);
    RowLine line{true, style, bytes};
    drawRow(grid, 1, line, left, utf8, unicode, {});
    return grid;
}

TEST(ViewRow, OneLineOneRowNothingMoved) {
    std::string long200(200, 'x');
    std::string eighty(80, 'y');
    const RowCase cases[] = {
        {"a long line is cut with a mark", 80, long200, false, 0, std::string(79, 'x') + ">", ""},
        {"80 characters fill 80 columns, no mark", 80, eighty, false, 0, eighty, ""},
        {"81 characters show 79 and the mark", 80, eighty + "z", false, 0, std::string(79, 'y') + ">", ""},
        {"from column 41 on", 80, long200, false, 40, std::string(79, 'x') + ">", ""},
        {"the end of the line, no mark", 80, long200, false, 120, std::string(80, 'x'), ""},
        {"control bytes are glyphs in their own cells", 20, "a\bb\nc\rd\ae", false, 0,
         "a\xe2\x97\x98"
         "b\xe2\x97\x99"
         "c\xe2\x99\xaa"
         "d\xe2\x80\xa2"
         "e",
         ""},
        {"a tab goes to the next multiple of 8", 20, "ab\tc\t\td", false, 0, "ab      c          >", ""},
        {"three rows' worth in twenty columns", 20, std::string(60, 'q'), false, 0, std::string(19, 'q') + ">", ""},
        {"code page 437 as the PC shows it", 20, "\xc9\xcd\xbb \x82\x01", false, 0,
         "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xc3\xa9\xe2\x98\xba", ""},
        {"UTF-8 keeps its characters", 20, "\xe2\x80\x94\xe2\x80\x9cq\xe2\x80\x9d \xe2\x82\xac \xce\xb1", true, 0,
         "\xe2\x80\x94\xe2\x80\x9cq\xe2\x80\x9d \xe2\x82\xac \xce\xb1", ""},
        {"a wide character takes two columns", 20, "\xe6\x97\xa5\xe6\x9c\xac|", true, 0, "\xe6\x97\xa5\xe6\x9c\xac|",
         ""},
        {"a wide character cut by the right edge: a blank, then the mark", 5, "abc\xe6\x97\xa5z", true, 0, "abc >", ""},
        {"a wide character cut by the left edge: a blank", 10, "\xe6\x97\xa5z", true, 1, " z", ""},
        {"a combining mark stays with its letter", 10, "e\xcc\x81t\xcc\x81", true, 0, "e\xcc\x81t\xcc\x81", ""},
        {"an invalid byte is a question mark", 10,
         "a\xff"
         "b",
         true, 0, "a?b", ""},
        {"a character no terminal can show is a question mark", 10,
         "a\xe2\x80\xae"
         "b",
         true, 0, "a?b", ""},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        CellGrid grid = row(c.bytes, c.width, c.utf8, c.left);
        EXPECT_EQ(rowUtf8(grid, 1), c.text);
        EXPECT_EQ(rowUtf8(grid, 2), "") << "the next row was written";
    }
}

TEST(ViewRow, TheCutMarkHasAColourOfItsOwn) {
    CellGrid grid = row(std::string(30, 'x'), 20, false);
    EXPECT_EQ(grid.at(20, 1), cutMark());
    EXPECT_EQ(grid.at(20, 1).background, CutMarkBackground);
    EXPECT_EQ(grid.at(19, 1).background, 0);
}

// The style's colours go column by column, counted in display columns.
TEST(ViewRow, StylesColourByColumn) {
    struct Case {
        const char* name;
        LineStyle style;
        std::string bytes;
        bool utf8;
        std::string colours;
    };
    const Case cases[] = {
        {"a chart", StyleChart, std::string(70, 'c'), false,
         run('4', 34) + run('1', 13) + run('e', 5) + run('2', 13) + run('1', 5)},
        {"a chart heading", StyleChart, "^" + std::string(39, 'h'), false, run('5', 40)},
        {"a description after a tab", StyleDes, "\tword word word", false, run('4', 15) + run('9', 7)},
        {"~ONE~ white to the first comma", StyleOne, "one, two. three", false, run('f', 4) + run('8', 11)},
        {"a distribution with wide characters", StyleDis, std::string(42, 'd') + "\xe6\x97\xa5\xe6\x97\xa5", true,
         run('2', 44) + run('4', 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellGrid grid = row(c.bytes, 80, c.utf8, 0, c.style);
        EXPECT_EQ(rowColours(grid, 1).substr(0, c.colours.size()), c.colours);
    }
}

// Without Unicode every character takes one column, and a mark is left out.
TEST(ViewRow, ATerminalWithoutUnicode) {
    CellGrid grid = row("\xe6\x97\xa5"
                        "e\xcc\x81x",
                        10, true, 0, 7, false);
    EXPECT_EQ(rowUtf8(grid, 1), "\xe6\x97\xa5"
                                "ex");
    EXPECT_EQ(grid.at(1, 1).attributes & WideStart, 0);
}

TEST(StatusRow, SaysTheNameWhereTheViewIsAndTheKeys) {
    struct Case {
        int width;
        std::string text;
    };
    StatusText status{"notes/README.md", "lines 25-48 of 219", "25-48/219", "q quit  / search  h help"};
    const Case cases[] = {
        {80, " notes/README.md                  lines 25-48 of 219   q quit  / search  h help"},
        {45, " notes/README.md          lines 25-48 of 219"},
        {30, " notes/README.md    25-48/219"},
        {20, " <ME.md   25-48/219"},
        {12, "  25-48/219"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CellGrid grid(3, c.width);
        drawStatusRow(grid, status);
        EXPECT_EQ(rowUtf8(grid, 3), c.text.substr(0, c.text.find_last_not_of(' ') + 1));
        EXPECT_EQ(rowBackgrounds(grid, 3), std::string(static_cast<std::size_t>(c.width), '1'));
        EXPECT_EQ(rowColours(grid, 3), std::string(static_cast<std::size_t>(c.width), '7'));
    }
}

// The last row is drawn at every key over what the key before left there:
// it must come out as it would on an empty grid, whatever was there; the
// status row that remembers what it drew too, the row keyed between keys
// as a painter keys it.
TEST(StatusRow, DrawnOverAnyRowAsOnAnEmptyOne) {
    const std::string wide = "\xe6\x97\xa5\xe6\x9c\xac/\xe8\xaa\x9e.txt";  // three wide characters
    const StatusText statuses[] = {
        {"notes/README.md", "lines 25-48 of 219", "25-48/219", "q quit  / search  h help"},
        {"notes/README.md", "lines 26-49 of 219", "26-49/219", "q quit  / search  h help"},
        {"notes/README.md", "lines 1,025-1,048 of 21,900 (4%)", "1025-1048/21900", "q quit  / search  h help"},
        {wide, "lines 1-9 of 9", "1-9/9", "q quit"},
        {"Pattern not found: steam", "lines 1-9 of 9", "1-9/9", "q quit", true},
        {"Pattern not found: stew", "lines 1-9 of 9", "1-9/9", "q quit", true},
        {"e\xcc\x81t\xc3\xa9\x01\xff", "", "", "", false},
    };
    const int kinds = static_cast<int>(std::size(statuses)) + 1;
    for (bool remembered : {false, true}) {
        StatusRow statusRow;
        auto drawOnce = [&](CellGrid& grid, int which) {
            if (which == kinds - 1) return drawPromptRow(grid, U"/", U"ste\u65e5am", 4);
            drawStatusRow(grid, statuses[which]);
        };
        auto draw = [&](CellGrid& grid, int which) {
            if (!remembered || which == kinds - 1) return drawOnce(grid, which);
            statusRow.draw(grid, statuses[which]);
            grid.rowKey(grid.rows());
        };
        for (int width : {12, 20, 31, 80}) {
            for (int before = 0; before < kinds; ++before) {
                for (int after = 0; after < kinds; ++after) {
                    SCOPED_TRACE(testing::Message() << "width " << width << ", " << before << " then " << after
                                                    << (remembered ? ", remembered" : ""));
                    CellGrid fresh(2, width);
                    drawOnce(fresh, after);
                    CellGrid drawn(2, width);
                    draw(drawn, before);
                    draw(drawn, after);
                    draw(drawn, after);
                    for (int column = 1; column <= width; ++column) {
                        ASSERT_EQ(drawn.at(column, 2), fresh.at(column, 2));
                    }
                    if (!remembered) {
                        EXPECT_EQ(drawn.rowKey(2), fresh.rowKey(2));
                    }
                    EXPECT_EQ(drawn.cursorColumn, fresh.cursorColumn);
                }
            }
        }
    }
}

// A page drawn where the document ended has blank rows; when more of the
// document comes (a stream, read on), the page at the same place shows it.
TEST(ViewPage, RowsDrawnPastTheEndShowLinesThatCameLater) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // A first line of 4 KiB: the stream is looked at without waiting for more.
    std::string first = std::string(4100, 'x') + "\ntwo\n";
    ASSERT_EQ(write(pipeEnds[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    NamedDocument document;
    ASSERT_FALSE(document.open(("/dev/fd/" + std::to_string(pipeEnds[0])).c_str(), false));
    ASSERT_TRUE(document.stream());
    auto readTo = [&](std::int64_t lines) {
        ASSERT_FALSE(document.readOn([&] { return document.lines().knownLines() >= lines; }, [] { return true; }));
    };
    readTo(2);
    CellGrid grid(6, 20);
    ViewPage page;
    page.draw(grid, document, {0, 0}, true, nullptr);
    EXPECT_EQ(rowUtf8(grid, 2), "two");
    EXPECT_EQ(rowUtf8(grid, 3), "");

    std::string more = "three\nfour\n";
    ASSERT_EQ(write(pipeEnds[1], more.data(), more.size()), static_cast<ssize_t>(more.size()));
    readTo(4);
    page.draw(grid, document, {0, 0}, true, nullptr);
    EXPECT_EQ(rowUtf8(grid, 3), "three");
    EXPECT_EQ(rowUtf8(grid, 4), "four");
    close(pipeEnds[1]);
    close(pipeEnds[0]);
}

}  // namespace

// Seen from any column, a row shows the cells the whole line has there:
// colours, matches and tabs included, in every style and both readings.
TEST(ViewRow, FromAnyColumnTheSameCellsAsTheWholeLine) {
    const std::string line = "Bus 17\tsteam, summit\x1b[31m stea\tm " + std::string(40, 'w') + " end.\x01 last";
    const std::vector<ByteRange> matched = {{4, 6}, {31, 41}};
    constexpr int Wide = 400;
    for (LineStyle style : {LineStyle{7}, StyleChart, StyleDes, StyleDis, StyleOne}) {
        for (bool utf8 : {false, true}) {
            CellGrid whole(2, Wide);
            drawRow(whole, 1, RowLine{true, style, line}, 0, utf8, true, matched);
            std::u32string reversed;
            for (int column = 1; column <= Wide; ++column) {
                if (whole.at(column, 1).attributes & Reverse) reversed += whole.at(column, 1).character;
            }
            EXPECT_EQ(reversed, U"17m wwwwwwww");
            for (std::int64_t left = 0; left < 100; left += 7) {
                SCOPED_TRACE(testing::Message() << "style " << int(style) << " utf8 " << utf8 << " left " << left);
                CellGrid part(2, 20);
                drawRow(part, 1, RowLine{true, style, line}, left, utf8, true, matched);
                for (int column = 1; column < 20; ++column) {
                    ASSERT_EQ(part.at(column, 1), whole.at(static_cast<int>(left) + column, 1)) << "column " << column;
                }
            }
        }
    }
}
