// Velor as a Linux command: the standard options, the tools for authors,
// and NO_COLOR. The real program, with and without a terminal.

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
#include <vector>

#include <sys/stat.h>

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
        {"--version", {"--version"}, 0, "velor 1.2.0\nCopyright (c) 2026 The Velor team\nLicense MIT", ""},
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
    for (const char* text : {"--check", "--export=FORMAT", "--force", "--help", "--version", "q, Esc", "PgDn", "1 to 9",
                             "64 ", "65 ", "255 ", "Report bugs"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

// With NO_COLOR set, the PC's colours are drawn as attributes.
TEST(PcProgram, NoColourDrawsWithAttributes) {
    TempDirectory here;
    here.write("zun1995.dat", "~F14~\r\nbright\r\n~F4~\r\nred\r\n");
    PtyOptions options;
    options.directory = here.path();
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
        ":286: warning: line fills all 80 columns of its row",
        ":287: warning: line fills all 80 columns of its row",
        ":289: warning: line fills all 80 columns of its row",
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

// Runs `command` in a shell, Velor being VELOR, from `directory`.
PlainRun shell(const std::string& command, const std::string& directory = ".") {
    return runWithoutTerminal("/bin/sh", {"-c", "VELOR='" + std::string(VELOR_PROGRAM) + "'; " + command}, directory);
}

// Output that is lost is said to be lost, with status 74: on a full disk and
// on a standard output closed, for every option that writes one.
TEST(AuthorTools, LostOutputIsReported) {
    TempDirectory folder;
    folder.write("trap.dat", "~F7~\r\n~mark~\r\ntext\r\n");
    struct Case {
        const char* name;
        const char* redirection;
        const char* error;
    };
    const Case outputs[] = {
        {"a full disk", "> /dev/full", "velor: write error: No space left on device\n"},
        {"standard output closed", ">&-", "velor: write error: Bad file descriptor\n"},
    };
    for (const char* options : {"--help", "--version", "--check trap.dat", "--export=text trap.dat",
                                "--export=ansi trap.dat", "--export=html trap.dat"}) {
        for (const Case& output : outputs) {
            SCOPED_TRACE(std::string(options) + ", " + output.name);
            PlainRun velor = shell("\"$VELOR\" " + std::string(options) + " " + output.redirection, folder.path());
            EXPECT_EQ(velor.status, 74);
            EXPECT_NE(velor.standardError.find(output.error), std::string::npos) << velor.standardError;
        }
    }
}

// A name, a value or an option Velor prints shows its control bytes, so
// that the terminal never obeys them.
TEST(Names, ControlBytesAreShownNotSent) {
    TempDirectory folder;
    std::string titled = "a\x1b]0;pwned\x07"
                         "b";
    folder.write(titled, "~mark~\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* shown;
    };
    const Case cases[] = {
        {"a missing file", {"--check", "x\x1b[2Jy"}, "velor: x\\033[2Jy: No such file or directory"},
        {"a file's name in the checker's lines", {"--check", titled}, "a\\033]0;pwned\\007b:1: warning"},
        {"an option", {"-\x1b"}, "velor: invalid option -- '\\033'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainRun velor = runWithoutTerminal(VELOR_PROGRAM, c.arguments, folder.path());
        std::string printed = velor.standardOutput + velor.standardError;
        EXPECT_NE(printed.find(c.shown), std::string::npos) << printed;
        EXPECT_EQ(printed.find('\x1b'), std::string::npos) << printed;
    }
    PtyOptions options;
    options.term = "\x1b]0;pwned\x07";
    PtySession velor(VELOR_PROGRAM, options);
    EXPECT_EQ(velor.waitForExit(), 1);
    EXPECT_NE(velor.output().find("\\033]0;pwned\\007"), std::string::npos) << velor.output();
    EXPECT_EQ(velor.output().find("\x1b]0"), std::string::npos);
}

// Standard input at its edges: a stream longer than what is kept to be read
// again is checked whole; a closed one is an error, not the terminal read
// as the document.
TEST(StandardInput, LongStreamsAndClosedOnes) {
    PlainRun longStream = shell("{ head -c 4194297 /dev/zero | tr '\\000' A; printf '\\r\\nnext\\r\\n'; } | "
                                "\"$VELOR\" --check -");
    EXPECT_EQ(longStream.status, 1);
    EXPECT_NE(longStream.standardOutput.find("-:1: warning: line of 4194297 characters"), std::string::npos)
        << longStream.standardOutput;
    PlainRun closed = shell("\"$VELOR\" - <&-");
    EXPECT_EQ(closed.status, 31);
    EXPECT_EQ(closed.standardError, "velor: -: Bad file descriptor\n");
}

// zun1995.dat found under another letter case is named as it is.
TEST(AuthorTools, NameTheFileTheyRead) {
    TempDirectory folder;
    folder.write("ZUN1995.DAT", "~mark~\r\n");
    PlainRun velor = runWithoutTerminal(VELOR_PROGRAM, {"--check"}, folder.path());
    EXPECT_EQ(velor.standardOutput.rfind("ZUN1995.DAT:1: warning:", 0), 0u) << velor.standardOutput;
    EXPECT_NE(velor.standardError.find("velor: ZUN1995.DAT: 1 warning"), std::string::npos) << velor.standardError;
}

// Ctrl+C, TERM and HUP end the tools as they end the viewer: status 255.
TEST(AuthorTools, ABreakEndsThemWith255) {
    TempDirectory folder;
    ASSERT_EQ(mkfifo((folder.path() + "/never").c_str(), 0600), 0);
    for (const char* signal : {"INT", "TERM", "HUP"}) {
        SCOPED_TRACE(signal);
        // In the foreground: a shell starts a job in the background with Ctrl+C ignored.
        PlainRun velor =
            shell("timeout --preserve-status -s " + std::string(signal) + " 0.3 \"$VELOR\" --check never; echo $?",
                  folder.path());
        EXPECT_EQ(velor.standardOutput, "255\n");
    }
}

}  // namespace
