// Velor as a user meets it: the real program on the sample document, in a
// pseudo-terminal, its screen read back as a terminal emulator shows it.

#include "program/PtySession.hpp"

#include "display/drawPage.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

const std::string statusLine(statusText);

std::string sampleDocument() {
    std::ifstream file(VELOR_SAMPLE, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class EndToEndTest : public testing::Test {
protected:
    TempDirectory directory;

    PtyOptions options() const {
        PtyOptions options;
        options.directory = directory.path();
        return options;
    }
};

TEST_F(EndToEndTest, ReadsTheSampleAndSaysGoodbye) {
    directory.write("zun1995.dat", sampleDocument());
    PtySession velor(VELOR_PROGRAM, options());

    ASSERT_TRUE(velor.waitForRow(25, statusLine));
    EXPECT_EQ(velor.row(2), "║                   THE ZUNDER VALLEY NARROW-GAUGE RAILWAY                   ║");
    EXPECT_EQ(velor.cell(21, 2).foreground, 11);  // Yellow, drawn on black.
    EXPECT_EQ(velor.cell(21, 2).background, 0);
    EXPECT_EQ(velor.cell(1, 25).foreground, 7);  // Light grey on blue.
    EXPECT_EQ(velor.cell(1, 25).background, 4);
    EXPECT_EQ(velor.cursorColumn(), 80);
    EXPECT_EQ(velor.cursorRow(), 25);

    velor.send("2");  // The timetable: its rule line stays just above the page.
    ASSERT_TRUE(velor.waitForRow(1, "  2. THE TIMETABLE FOR THE SUMMER SEASON"));
    velor.send("\x1bOB");  // Down, as xterm sends it in keypad mode
    ASSERT_TRUE(velor.waitForRow(1, "  Trains run daily from Easter to the end of October. Colours in the"));
    velor.send("\x1bOH");  // Home
    ASSERT_TRUE(velor.waitForRow(
        1, "╔" + [] {
            std::string rule;
            for (int i = 0; i < 76; ++i) rule += "═";
            return rule;
        }() + "╗"));

    velor.send("\x1b");
    EXPECT_EQ(velor.waitForExit(), 0);
    EXPECT_FALSE(velor.onAlternateScreen());
    EXPECT_EQ(velor.row(1), "Thanks for using Velor.exe");
    EXPECT_EQ(velor.row(2), "For more info about Velor, mail:");
    EXPECT_EQ(velor.row(3), "");
    EXPECT_EQ(velor.row(4), "The Velor team  --->  velor@example.org");
    EXPECT_EQ(velor.row(5), "");
    EXPECT_EQ(velor.cursorRow(), 6);
    EXPECT_EQ(velor.cursorColumn(), 1);
    EXPECT_TRUE(velor.cursorVisible());
}

// A document that cannot be read ends Velor before it touches the terminal:
// only the report reaches it, as plain text.
TEST_F(EndToEndTest, UnreadableDocumentsEndWithTheReport) {
    struct Case {
        const char* name;
        std::function<void(const TempDirectory&)> prepare;
        int status;
        std::string report;
    };
    const Case cases[] = {
        {"no document", [](const TempDirectory&) {}, 2, "Runtime error 002 at 0001:0010."},
        {"a folder in its place",
         [](const TempDirectory& d) { std::filesystem::create_directory(d.path() + "/zun1995.dat"); }, 5,
         "Runtime error 005 at 0001:0010."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory place;
        c.prepare(place);
        PtyOptions settings;
        settings.directory = place.path();
        PtySession velor(VELOR_PROGRAM, settings);
        EXPECT_EQ(velor.waitForExit(), c.status);
        EXPECT_EQ(velor.row(1), c.report);
        EXPECT_EQ(velor.output(), c.report + "\r\r\n");  // The terminal turns LF into CR LF.
    }
}

TEST_F(EndToEndTest, FindsTheDocumentUnderAnUpperCaseName) {
    directory.write("ZUN1995.DAT", "~F10~\r\nfrom old media\r\n");
    PtySession velor(VELOR_PROGRAM, options());
    ASSERT_TRUE(velor.waitForRow(1, "from old media"));
    velor.send("\x1b");
    EXPECT_EQ(velor.waitForExit(), 0);
}

}  // namespace
