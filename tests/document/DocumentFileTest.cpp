/*
 * Tests the file layer under the document loader. It covers how host errno values turn into the
 * PC's numeric error codes, and how failures at open carry their operation and code. It also
 * covers the lookup that prefers the exact name and otherwise takes another letter-case spelling,
 * and a stop callback that ends both opening and reading. Each fixture test runs in a fresh
 * temporary directory made current through CurrentDirectory, so relative names such as
 * "zun1995.dat" resolve there.
 */
#include "document/DocumentFile.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <string>

namespace {

// Several errno values fall onto one code: EMFILE and ENFILE both expect 4, and EACCES, EPERM,
// EISDIR and EROFS all expect 5. SCOPED_TRACE prints the errno of whichever case fails.
TEST(PcErrorCode, MapsTheHostsFailures) {
    struct Case {
        int errnoValue;
        int code;
    };
    for (Case c : {Case{ENOENT, 2}, Case{ENOTDIR, 3}, Case{EMFILE, 4}, Case{ENFILE, 4}, Case{EACCES, 5}, Case{EPERM, 5},
                   Case{EISDIR, 5}, Case{EROFS, 5}, Case{EIO, 30}, Case{ELOOP, 31}}) {
        SCOPED_TRACE(c.errnoValue);
        EXPECT_EQ(pcErrorCode(c.errnoValue), c.code);
    }
}

// Reads once into a 16-byte buffer and keeps only result.count bytes, so a shorter file gives just
// its own text and not the buffer's trailing zeros.
std::string firstBytes(DocumentFile& file) {
    std::array<char, 16> buffer{};
    ReadResult result = file.read(buffer);
    return std::string(buffer.data(), result.count);
}

// Members are built in declaration order, so the temporary directory exists before inside makes it
// current; they are destroyed in reverse, so file goes first.
class DocumentFileTest : public testing::Test {
protected:
    TempDirectory directory;
    CurrentDirectory inside{directory.path()};
    DocumentFile file;
};

TEST_F(DocumentFileTest, WhatCannotBeOpenedFailsAtOpenWithThePcCode) {
    std::filesystem::create_directory("folder");
    struct Case {
        const char* name;
        int code;
    };
    // A directory opened as a file expects 5, the code EISDIR maps to above. A missing file and a
    // path through missing folders both expect 2, not the 3 that ENOTDIR maps to.
    for (Case c : {Case{"zun1995.dat", 2}, Case{"folder", 5}, Case{"no/such/folder", 2}}) {
        SCOPED_TRACE(c.name);
        // A fresh DocumentFile for each case, so one failed open cannot affect the next.
        DocumentFile document;
        auto failure = document.open(c.name, true);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->operation, FileOperation::Open);
        EXPECT_EQ(failure->code, c.code);
    }
}

TEST_F(DocumentFileTest, ExactNameComesFirst) {
    directory.write("ZUN1995.DAT", "upper");
    directory.write("zun1995.dat", "exact");
    ASSERT_FALSE(file.open("zun1995.dat", true));
    EXPECT_EQ(firstBytes(file), "exact");
    EXPECT_FALSE(file.close());
}

// No file has the exact name, so the lookup falls back to other spellings. "ZUN1995.DAT" wins over
// "zun1995.DAT" because 'Z' sorts before 'z' in byte order, although it was written second. The
// ".bak" name differs by more than case and is never taken.
TEST_F(DocumentFileTest, OtherLetterCaseIsFoundInByteOrder) {
    directory.write("zun1995.DAT", "lower name");
    directory.write("ZUN1995.DAT", "upper name");
    directory.write("zun1995.dat.bak", "not it");
    ASSERT_FALSE(file.open("zun1995.dat", true));
    EXPECT_EQ(firstBytes(file), "upper name");
}

// Shared by both DocumentFile objects in the next test, which sets it back to false after each
// use.
bool stopNow = false;
bool stopWhenAsked() { return stopNow; }

// A break must be able to end Velor while it opens or reads the document.
TEST_F(DocumentFileTest, AStopRequestEndsOpeningAndReading) {
    directory.write("zun1995.dat", "text");
    stopNow = true;
    DocumentFile opening(stopWhenAsked);
    auto failure = opening.open("zun1995.dat", true);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->operation, FileOperation::Open);
    EXPECT_TRUE(failure->stopped);

    stopNow = false;
    DocumentFile reading(stopWhenAsked);
    ASSERT_FALSE(reading.open("zun1995.dat", true));
    // Set only after a successful open, so the stop must be seen inside read and be reported as a
    // Read failure.
    stopNow = true;
    std::array<char, 4> buffer{};
    ReadResult result = reading.read(buffer);
    stopNow = false;
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->operation, FileOperation::Read);
    EXPECT_TRUE(result.failure->stopped);
}

}  // namespace
