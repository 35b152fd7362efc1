// The Linux view: a document named on the command line, or piped in, shown
// as a pager shows it, in any window, handing the terminal back as it was.
// The real program in a pseudo-terminal.

#include "program/PtySession.hpp"

#include "display/drawPage.hpp"

#include "support/DocumentChecks.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

const std::string statusLine(statusText);

class LinuxViewTest : public testing::Test {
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
TEST_F(LinuxViewTest, ShowsTheDocumentNamed) {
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
TEST_F(LinuxViewTest, ANamedDocumentThatCannotBeReadIsToldOfInLinuxWords) {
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

TEST_F(LinuxViewTest, ADocumentWrittenOnLinuxShowsItsLinesAccentsAndBoxes) {
    here.write("notes.txt", "~F15~\nCaf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\nsecond line\n");
    PtySession velor(VELOR_PROGRAM, inHere({"notes.txt"}));
    ASSERT_TRUE(velor.waitForRow(1, "Café ╔═╗")) << velor.dump();
    EXPECT_EQ(velor.row(2), "second line");
    EXPECT_EQ(velor.cell(1, 1).foreground, 15);
    velor.send("q");
    EXPECT_EQ(velor.waitForExit(), 0);
}

// The pager keys work on a named document; run as the PC program, q is no key.
TEST_F(LinuxViewTest, PagerKeysOnANamedDocumentOnly) {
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
TEST_F(LinuxViewTest, TheWheelModeIsSetAndAlwaysReset) {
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
        ASSERT_TRUE(velor.waitForRow(1, "line 1"));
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

// At 80 x 24, the window a terminal opens with: 23 rows of the document and
// the status row; q and Esc give the main screen back as it was, nothing
// printed.
TEST_F(LinuxViewTest, QuitsGivingTheScreenBackAsItWas) {
    here.write("notes.txt", numberedDocument(99));
    for (const char* quit : {"q", "\x1b"}) {
        SCOPED_TRACE(quit);
        PtyOptions options = inHere({"-c", std::string("printf 'before\\n'; exec ") + VELOR_PROGRAM + " notes.txt"});
        options.rows = 24;
        PtySession velor("/bin/sh", options);
        ASSERT_TRUE(velor.waitForRow(23, "line 23")) << velor.dump();
        EXPECT_NE(velor.row(24).find("notes.txt"), std::string::npos) << velor.dump();
        EXPECT_NE(velor.row(24).find("lines 1-23 of 99"), std::string::npos) << velor.dump();
        velor.send(quit);
        EXPECT_EQ(velor.waitForExit(), 0);
        EXPECT_EQ(velor.row(1), "before");
        for (int row = 2; row <= 24; ++row) EXPECT_EQ(velor.row(row), "") << velor.dump();
        EXPECT_EQ(velor.cursorRow(), 2);
        EXPECT_EQ(velor.handBackProblems(), "");
    }
}

// With no FILE and a pipe on standard input, the piped document shows; the
// keys come from the terminal.
TEST_F(LinuxViewTest, APipeOnStandardInputWithoutADash) {
    here.write("listing", "total 12\n-rw-r--r-- 1 someone staff 5 notes.txt\n");
    PtyOptions options = inHere({});
    options.standardInput = here.path() + "/listing";
    PtySession velor(VELOR_PROGRAM, options);
    ASSERT_TRUE(velor.waitForRow(1, "total 12")) << velor.dump();
    EXPECT_NE(velor.row(25).find("standard input"), std::string::npos) << velor.dump();
    velor.send("q");
    EXPECT_EQ(velor.waitForExit(), 0);
}

// A stream that sends a line now and then shows what it has sent at once
// (it would take many seconds to fill 4 KiB). End on it reads on, saying
// how far; Ctrl+C stops the read and leaves the view where it was, and
// Velor goes on.
TEST_F(LinuxViewTest, CtrlCStopsALongReadAndTheViewStays) {
    std::string fifo = here.path() + "/slow";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    // The writer outlives its reader: its last line must not end the test.
    auto previousPipeAction = signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        std::ofstream out(fifo);
        out << "~F7~\n";
        // A first screen at once, then a line now and then.
        for (int line = 1; !done && out && line < 1000; ++line) {
            out << "line " << line << "\n" << std::flush;
            if (line > 100) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    PtyOptions options = inHere({"-"});
    options.standardInput = fifo;
    PtySession velor(VELOR_PROGRAM, options);
    EXPECT_TRUE(velor.waitForRow(1, "line 1")) << velor.dump();
    velor.send("G");
    EXPECT_TRUE(velor.waitUntil([&] { return velor.row(25).find("reading: line") != std::string::npos; }))
        << velor.dump();
    velor.send("\x03");
    EXPECT_TRUE(velor.waitUntil([&] { return velor.row(25).find("stopped reading at line") != std::string::npos; }))
        << velor.dump();
    EXPECT_EQ(velor.row(1), "line 1");
    EXPECT_FALSE(velor.exited());
    velor.send("q");
    EXPECT_EQ(velor.waitForExit(), 0);
    EXPECT_EQ(velor.handBackProblems(), "");
    done = true;
    writer.join();
    signal(SIGPIPE, previousPipeAction);
}

// A document typed on the terminal ends with one Ctrl+D, as for cat.
TEST_F(LinuxViewTest, ADocumentTypedEndsWithOneCtrlD) {
    PtySession velor(VELOR_PROGRAM, inHere({"-"}));
    velor.send("typed here\r");
    velor.send("\x04");
    // The view, not the terminal's echo of what was typed.
    EXPECT_TRUE(velor.waitUntil([&] { return velor.row(25).find("standard input") != std::string::npos; }))
        << velor.dump();
    EXPECT_EQ(velor.row(1), "typed here");
    velor.send("q");
    EXPECT_EQ(velor.waitForExit(), 0) << velor.dump();
}

// What looks like no text is refused before the terminal is touched, unless
// --force asks for it.
TEST_F(LinuxViewTest, ACompressedFileIsRefusedUnlessForced) {
    here.write("notes.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10));
    PtySession refused(VELOR_PROGRAM, inHere({"notes.gz"}));
    EXPECT_EQ(refused.waitForExit(), 65);
    EXPECT_EQ(refused.output(), "velor: notes.gz: not a text document (use --force to show it)\r\n");

    PtySession forced(VELOR_PROGRAM, inHere({"--force", "notes.gz"}));
    ASSERT_TRUE(forced.waitUntil([&] { return forced.row(25).find("notes.gz") != std::string::npos; }))
        << forced.dump();
    forced.send("q");
    EXPECT_EQ(forced.waitForExit(), 0);
}

// Lines longer than the window are cut with a mark, and Right shows the rest.
TEST_F(LinuxViewTest, LongLinesAreMarkedAndReachedWithRight) {
    here.write("wide.txt", "~F7~\n" + std::string(70, 'a') + std::string(40, 'b') + "\nshort\n");
    PtySession velor(VELOR_PROGRAM, inHere({"wide.txt"}));
    ASSERT_TRUE(velor.waitForRow(1, std::string(70, 'a') + std::string(9, 'b') + ">")) << velor.dump();
    EXPECT_EQ(velor.cell(80, 1).background, 6);  // The mark's own colour: PC cyan is ANSI 6.
    velor.send("\x1b[C");
    ASSERT_TRUE(velor.waitForRow(1, std::string(40, 'a') + std::string(40, 'b'))) << velor.dump();
    velor.send("q");
    EXPECT_EQ(velor.waitForExit(), 0);
}

// A search typed at the prompt goes to the match and shows it in reverse
// video; another, cancelled with Esc, leaves the view as it was. The PC
// program knows no search: "/" does nothing there.
TEST_F(LinuxViewTest, SearchAndCancel) {
    here.write("notes.txt", numberedDocument(99));
    PtySession velor(VELOR_PROGRAM, inHere({"notes.txt"}));
    ASSERT_TRUE(velor.waitForRow(1, "line 1"));
    velor.send("/line 40\r");
    ASSERT_TRUE(velor.waitForRow(1, "line 40")) << velor.dump();
    EXPECT_TRUE(velor.cell(1, 1).reverse);
    EXPECT_FALSE(velor.cell(8, 1).reverse);
    velor.send("/line 9");
    ASSERT_TRUE(velor.waitForRow(25, "/line 9")) << velor.dump();
    velor.send("\x1b");
    ASSERT_TRUE(velor.waitUntil([&] { return velor.row(25).find("notes.txt") != std::string::npos; })) << velor.dump();
    EXPECT_EQ(velor.row(1), "line 40");
    EXPECT_FALSE(velor.exited());
    velor.send("q");
    EXPECT_EQ(velor.waitForExit(), 0);

    here.write("zun1995.dat", numberedDocument(99));
    PtySession pc(VELOR_PROGRAM, inHere({}));
    ASSERT_TRUE(pc.waitForRow(1, "line 1"));
    pc.send("/line 40\r");
    pc.settle();
    EXPECT_EQ(pc.row(1), "line 1");
    EXPECT_EQ(pc.row(25), statusLine);
    pc.send("\x1b");
    EXPECT_EQ(pc.waitForExit(), 0);
}

}  // namespace
