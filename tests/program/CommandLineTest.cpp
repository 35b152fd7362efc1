// Velor as a Linux command: the document named on the command line, the
// standard options, documents written on Linux, the pager keys, the mouse
// wheel and NO_COLOR. The real program, with and without a terminal.

#include "program/PtySession.hpp"

#include "display/drawPage.hpp"

#include "support/DocumentChecks.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>

namespace {

const std::string statusLine(statusText);
const std::string tryHelp = "Try 'velor --help' for more information.\n";

// What needs no terminal answers without one, over pipes, in a session
// that has no terminal at all.
TEST(CommandLine, AnswersWithoutATerminal) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string outputStart;
        std::string errors;
    };
    const Case cases[] = {
        {"--help", {"--help"}, 0, "Usage: velor [OPTION]... [FILE]\n", ""},
        {"--help wins over the rest", {"a", "--help", "b"}, 0, "Usage: velor [OPTION]... [FILE]\n", ""},
        {"--version", {"--version"}, 0, "velor 1.1.0\nCopyright (c) 2026 The Velor team\nLicense MIT", ""},
        {"an unknown option", {"--x"}, 64, "", "velor: unrecognized option '--x'\n" + tryHelp},
        {"an unknown short option", {"-x"}, 64, "", "velor: invalid option -- 'x'\n" + tryHelp},
        {"a second file", {"a.dat", "b.dat"}, 64, "", "velor: extra operand 'b.dat'\n" + tryHelp},
        {"an export format that does not exist",
         {"--export=pdf"},
         64,
         "",
         "velor: invalid format 'pdf' for '--export' (text, ansi or html)\n" + tryHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainRun velor = runWithoutTerminal(VELOR_PROGRAM, c.arguments);
        EXPECT_EQ(velor.status, c.status);
        EXPECT_EQ(velor.standardOutput.substr(0, c.outputStart.size()), c.outputStart);
        EXPECT_EQ(velor.standardError, c.errors);
    }
}

TEST(CommandLine, HelpNamesEveryOptionKeyAndStatus) {
    std::string help = runWithoutTerminal(VELOR_PROGRAM, {"--help"}).standardOutput;
    for (const char* text :
         {"--check", "--export=FORMAT", "--help", "--version", "Esc, q", "PgDn", "1 to 9", "64 ", "255 "}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

class NamedDocumentTest : public testing::Test {
protected:
    TempDirectory elsewhere;
    TempDirectory here;

    PtyOptions inHere(std::vector<std::string> arguments) const {
        PtyOptions options;
        options.directory = here.path();
        options.arguments = std::move(arguments);
        return options;
    }
};

// The document named, wherever it is, under any name; "-" and "--" as GNU
// programs take them. The keys come from the terminal all the same.
TEST_F(NamedDocumentTest, ShowsTheDocumentNamed) {
    elsewhere.write("guide.txt", "~F10~\r\nfrom another folder\r\n");
    here.write("-x", "~F10~\r\na name like an option\r\n");
    here.write("zun1995.dat", "~F10~\r\nthe default document\r\n");
    here.write("piped", "~F10~\nfrom standard input\n");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string standardInput;
        std::string firstRow;
    };
    const Case cases[] = {
        {"no argument", {}, "", "the default document"},
        {"a path", {elsewhere.path() + "/guide.txt"}, "", "from another folder"},
        {"after --", {"--", "-x"}, "", "a name like an option"},
        {"standard input", {"-"}, here.path() + "/piped", "from standard input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options = inHere(c.arguments);
        options.standardInput = c.standardInput;
        PtySession velor(VELOR_PROGRAM, options);
        ASSERT_TRUE(velor.waitForRow(1, c.firstRow)) << velor.dump();
        velor.send("\x1b");
        EXPECT_EQ(velor.waitForExit(), 0);
    }
}

// A named document that cannot be read is told of as Linux programs tell it,
// on standard error, with the PC's code as status; the terminal is not touched.
TEST_F(NamedDocumentTest, ANamedDocumentThatCannotBeReadIsToldOfInLinuxWords) {
    std::filesystem::create_directory(here.path() + "/folder");
    struct Case {
        std::string name;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"missing.dat", 2, "velor: missing.dat: No such file or directory"},
        {"no/such/folder.dat", 2, "velor: no/such/folder.dat: No such file or directory"},
        {"folder", 5, "velor: folder: Is a directory"},
        {"zun1995.dat", 2, "velor: zun1995.dat: No such file or directory"},  // Named: no other letter case.
    };
    here.write("ZUN1995.DAT", "~F7~\r\nupper case\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession velor(VELOR_PROGRAM, inHere({c.name}));
        EXPECT_EQ(velor.waitForExit(), c.status);
        EXPECT_EQ(velor.output(), c.message + "\r\n");
    }
}

TEST_F(NamedDocumentTest, ADocumentWrittenOnLinuxShowsItsLinesAccentsAndBoxes) {
    here.write("notes.txt", "~F15~\nCaf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\nsecond line\n");
    PtySession velor(VELOR_PROGRAM, inHere({"notes.txt"}));
    ASSERT_TRUE(velor.waitForRow(1, "Café ╔═╗")) << velor.dump();
    EXPECT_EQ(velor.row(2), "second line");
    EXPECT_EQ(velor.cell(1, 1).foreground, 15);
    velor.send("q");
    EXPECT_EQ(velor.waitForExit(), 0);
}

// The pager keys work on a named document; run as the PC program, q is no key.
TEST_F(NamedDocumentTest, PagerKeysOnANamedDocumentOnly) {
    here.write("zun1995.dat", numberedDocument(99));
    PtySession named(VELOR_PROGRAM, inHere({"zun1995.dat"}));
    ASSERT_TRUE(named.waitForRow(1, "line 1"));
    for (auto [keys, top] :
         {std::pair{"j", "line 2"}, {" ", "line 26"}, {"b", "line 2"}, {"G", "line 77"}, {"<", "line 1"}}) {
        SCOPED_TRACE(keys);
        named.send(keys);
        ASSERT_TRUE(named.waitForRow(1, top)) << named.dump();
    }
    named.send("q");
    EXPECT_EQ(named.waitForExit(), 0);

    PtySession pc(VELOR_PROGRAM, inHere({}));
    ASSERT_TRUE(pc.waitForRow(1, "line 1"));
    pc.send("qj");
    pc.settle();
    EXPECT_FALSE(pc.exited());
    EXPECT_EQ(pc.row(1), "line 1");
    pc.send("\x1b");
    EXPECT_EQ(pc.waitForExit(), 0);
}

// The wheel sends Up and Down on the alternate screen (alternate scroll), and
// the mode is turned off on every way out.
TEST_F(NamedDocumentTest, TheWheelModeIsSetAndAlwaysReset) {
    here.write("zun1995.dat", numberedDocument(99));
    struct Case {
        const char* name;
        std::function<void(PtySession&)> end;
        int status;
    };
    const Case cases[] = {
        {"Esc", [](PtySession& v) { v.send("\x1b"); }, 0},
        {"q", [](PtySession& v) { v.send("q"); }, 0},
        {"Ctrl+C", [](PtySession& v) { v.send("\x03"); }, 255},
        {"SIGTERM", [](PtySession& v) { v.sendSignal(SIGTERM); }, 255},
        {"Ctrl+\\", [](PtySession& v) { v.send("\x1c"); }, 128 + SIGQUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession velor(VELOR_PROGRAM, inHere({"zun1995.dat"}));
        ASSERT_TRUE(velor.waitForRow(25, statusLine));
        velor.send("\x1bOB");  // What the wheel sends, turned down once.
        ASSERT_TRUE(velor.waitForRow(1, "line 2"));
        c.end(velor);
        EXPECT_EQ(velor.waitForExit(), c.status);
        const std::string& bytes = velor.output();
        std::size_t on = bytes.rfind("\x1b[?1007h");
        ASSERT_NE(on, std::string::npos);
        std::size_t off = bytes.rfind("\x1b[?1007l");
        ASSERT_NE(off, std::string::npos);
        EXPECT_GT(off, on);
        EXPECT_EQ(bytes.find("\x1b[?1000h"), std::string::npos) << "the mouse was taken";
    }
}

TEST_F(NamedDocumentTest, NoColourDrawsWithAttributes) {
    here.write("zun1995.dat", "~F14~\r\nbright\r\n~F4~\r\nred\r\n");
    PtyOptions options = inHere({});
    options.environment = {"NO_COLOR=1"};
    PtySession velor(VELOR_PROGRAM, options);
    ASSERT_TRUE(velor.waitForRow(25, statusLine));
    ScreenCell bright = velor.cell(1, 1);
    EXPECT_TRUE(bright.bold);
    EXPECT_EQ(bright.foreground, -1);
    EXPECT_FALSE(velor.cell(1, 2).bold);
    EXPECT_EQ(velor.cell(1, 2).foreground, -1);
    EXPECT_TRUE(velor.cell(1, 25).reverse);  // The blue bar.
    EXPECT_EQ(velor.cell(1, 25).background, -1);
    velor.send("\x1b");
    EXPECT_EQ(velor.waitForExit(), 0);
}

// The tools for authors need no terminal either.
TEST(AuthorTools, CheckAndExportRunWithoutATerminal) {
    TempDirectory folder;
    folder.write("clean.dat", "~F7~\r\nnothing to say\r\n");
    folder.write("trap.dat", "~F7~\r\n~mark~\r\ntext\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string output;
        std::string errors;
    };
    const Case cases[] = {
        {"a clean document", {"--check", "clean.dat"}, 0, "", "velor: clean.dat: no warnings (1 line, 0 marks)\n"},
        {"a trap",
         {"--check", "trap.dat"},
         1,
         "trap.dat:2: warning: \"~mark~\" begins with ~ but is no marker: it is hidden and does nothing; did you "
         "mean \"~MARK~\"? Letter case counts\n",
         "velor: trap.dat: 1 warning (1 line, 0 marks)\n"},
        {"a document that is not there",
         {"--check", "missing.dat"},
         2,
         "",
         "velor: missing.dat: No such file or directory\n"},
        {"the default document, when it is not there",
         {"--export=text"},
         2,
         "",
         "velor: zun1995.dat: No such file or directory\n"},
        {"an export", {"--export=text", "clean.dat"}, 0, "nothing to say\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainRun velor = runWithoutTerminal(VELOR_PROGRAM, c.arguments, folder.path());
        EXPECT_EQ(velor.status, c.status);
        EXPECT_EQ(velor.standardOutput, c.output);
        EXPECT_EQ(velor.standardError, c.errors);
    }
}

// The sample's warnings are meant: its last chapter shows on screen what
// each of them does, and says so.
TEST(AuthorTools, TheSampleWarnsOnlyOfWhatItShowsOnPurpose) {
    PlainRun velor = runWithoutTerminal(VELOR_PROGRAM, {"--check", VELOR_SAMPLE});
    EXPECT_EQ(velor.status, 1);
    std::string file = VELOR_SAMPLE;
    const std::string expected[] = {
        ":215: warning: ~CHARTBEGIN~ inside the ~DESBEGIN~ section begun on line 204: sections do not nest, so "
        "colour 7 (light grey) from before line 204 is lost, and the end markers bring back the description style\n",
        ":286: warning: line of exactly 80 characters",
        ":287: warning: line of exactly 80 characters",
        ":289: warning: line of exactly 80 characters",
        ":292: warning: backspace at columns 62, 63 and 64",
    };
    std::size_t at = 0;
    for (const std::string& warning : expected) {
        std::size_t found = velor.standardOutput.find(file + warning, at);
        EXPECT_NE(found, std::string::npos) << warning << "\nin:\n" << velor.standardOutput;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(std::count(velor.standardOutput.begin(), velor.standardOutput.end(), '\n'), 5);
}

}  // namespace
