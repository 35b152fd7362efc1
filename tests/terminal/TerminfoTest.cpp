/*
 * Checks Velor's own terminfo reader against the system's terminfo library. Compiled entries built
 * here test TerminfoEntry::parse on both number widths and on damaged input, and a temporary
 * TERMINFO folder tests where readTerminfoEntry looks. The remaining tests walk every entry of the
 * installed database. Each entry is loaded with setupterm as the library's current terminal and
 * compared capability by capability, by filled pattern and by TerminalDescription field. It is
 * then freed with del_curterm so that the next type starts with no current terminal.
 */
#include "terminal/Terminfo.hpp"
#include "terminal/TerminfoEntry.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <term.h>

// The terminfo library's, declared by curses.h, which the tests need not.
extern "C" void use_env(bool);

namespace {

// Loads `type` as the library's current terminal. The library keeps what it
// read for a type it then refuses (a generic or hard-copy one): let go of it.
bool loadedByTheLibrary(const std::string& type) {
    // Because a status pointer is passed, a failed setupterm returns an error instead of ending
    // the process.
    int status = 0;
    if (setupterm(type.c_str(), -1, &status) == 0) return true;
    if (cur_term) del_curterm(cur_term);
    // If cur_term were left set, the next call would see a terminal that has already been freed.
    cur_term = nullptr;
    return false;
}

// The terminal types of the system's database (the tests install every
// description Debian has).
std::vector<std::string> databaseTypes() {
    std::vector<std::string> types;
    // A type found in more than one folder is listed once per folder, so the same type may be
    // checked more than once.
    for (const char* folder : {"/lib/terminfo", "/usr/share/terminfo", "/etc/terminfo"}) {
        if (!std::filesystem::is_directory(folder)) continue;
        for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
            // Only the file name is kept, not the subfolder it sits in, so readTerminfoEntry must
            // find the file again from the type alone.
            if (file.is_regular_file()) types.push_back(file.path().filename().string());
        }
    }
    return types;
}

// A compiled entry made here, as term(5) lays one out: numbers of 16 bits,
// or of 32 with `wide`; an empty string is an absent one.
std::string compiledEntry(bool wide, const std::vector<char>& flags, const std::vector<int>& numbers,
                          const std::vector<std::string>& strings) {
    // The names come first in the entry and end in a NUL, and their size with that NUL is the
    // header's first count.
    std::string names = "test|a terminal made by the tests";
    std::string table;
    std::vector<int> offsets;
    for (const std::string& text : strings) {
        // An empty text gets offset -1, which put16 writes as 0xff 0xff, the absent mark; a
        // present text gets its start within the table.
        offsets.push_back(text.empty() ? -1 : static_cast<int>(table.size()));
        if (!text.empty()) table += text + '\0';
    }
    std::string bytes;
    auto put16 = [&](int value) {
        bytes += static_cast<char>(value & 0xff);
        bytes += static_cast<char>((value >> 8) & 0xff);
    };
    // This writes the magic number term(5) gives for the 16-bit layout, or the one for the 32-bit
    // layout when wide is set.
    put16(wide ? 01036 : 0432);
    // The header holds the names size and the counts of flags, numbers and strings, then the table
    // size, each little-endian; with the magic number that makes 6 × 2 = 12 bytes.
    for (std::size_t size : {names.size() + 1, flags.size(), numbers.size(), strings.size(), table.size()}) {
        put16(static_cast<int>(size));
    }
    bytes += names + '\0';
    bytes.append(flags.begin(), flags.end());
    // Numbers must start on an even byte: 12 header bytes, 34 bytes of names and one flag make 47,
    // so one NUL pads the entry to 48.
    if (bytes.size() % 2) bytes += '\0';
    for (int number : numbers) {
        put16(number);
        // A wide number adds its upper 16 bits, so 0x10000 is written as the bytes 00 00 01 00.
        if (wide) put16(number >> 16);
    }
    for (int offset : offsets) put16(offset);
    // The string table follows the offsets directly, with no padding of its own.
    return bytes + table;
}

// Sets an environment variable for as long as it lives.
class Setting {
public:
    // Any earlier value is kept so that the destructor can restore it, or unset the variable if
    // there was none.
    Setting(const char* name, const std::string& value) : name(name) {
        if (const char* was = std::getenv(name)) before = was;
        setenv(name, value.c_str(), 1);
    }
    ~Setting() {
        if (before) {
            setenv(name, before->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    // The pointer is kept, not the text, so the name must outlive the Setting; string literals do.
    const char* name;
    std::optional<std::string> before;
};

TEST(TerminfoEntry, ReadsBothLayoutsByTheStandardOrder) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "32-bit numbers" : "16-bit numbers");
        // 256 fits in 16 bits, while 0x10000 only survives in the 32-bit layout.
        int colours = wide ? 0x10000 : 256;
        // Each kind of value has an absent entry between present ones, so a reader whose indexes
        // are off by one fails the test.
        auto entry = TerminfoEntry::parse(compiledEntry(wide, {0, 1, 0}, {80, -1, colours}, {"", "\a", "", "\x1b[H"}));
        ASSERT_TRUE(entry);
        EXPECT_FALSE(entry->flag(0));
        EXPECT_TRUE(entry->flag(1));
        // An index past the end of a section reads as absent, giving false, -1 or an empty string,
        // and is not treated as an error.
        EXPECT_FALSE(entry->flag(3)) << "past the flags";
        EXPECT_EQ(entry->number(0), 80);
        EXPECT_EQ(entry->number(1), -1);
        EXPECT_EQ(entry->number(2), colours);
        EXPECT_EQ(entry->number(3), -1) << "past the numbers";
        EXPECT_EQ(entry->string(0), "");
        EXPECT_EQ(entry->string(1), "\a");
        EXPECT_EQ(entry->string(3), "\x1b[H");
        EXPECT_EQ(entry->string(4), "") << "past the strings";
    }
}

TEST(TerminfoEntry, RefusesWhatIsNoEntryAndKeepsWithinItself) {
    std::string good = compiledEntry(false, {1}, {80}, {"ab", "cd"});
    EXPECT_TRUE(TerminfoEntry::parse(good));
    EXPECT_FALSE(TerminfoEntry::parse("")) << "empty";
    // The header is 6 × 2 = 12 bytes long, so 11 bytes is one short.
    EXPECT_FALSE(TerminfoEntry::parse(good.substr(0, 11))) << "a header cut short";
    // Dropping the final NUL leaves one byte less than the table size of 6 that the header gives.
    EXPECT_FALSE(TerminfoEntry::parse(good.substr(0, good.size() - 1))) << "a table cut short";
    std::string magic = good;
    magic[0] = 'X';
    EXPECT_FALSE(TerminfoEntry::parse(magic)) << "no magic number";
    std::string negative = good;
    // Bytes 8 and 9 hold the string count, little-endian, and 0xff in the high byte makes it
    // negative as a signed 16-bit value.
    negative[9] = '\xff';
    EXPECT_FALSE(TerminfoEntry::parse(negative)) << "a negative count";
    // The last string's offset points past the table; the one before loses its NUL.
    std::string outside = good;
    // The last six bytes are the table of ab, NUL, cd and NUL, and size − 7 is the high byte of
    // the second offset, so that offset goes from 3 to 3 + 9 × 256 = 2307.
    outside[outside.size() - 7] = 9;
    outside.back() = 'e';
    // The entry still parses: a bad offset costs only the string it belongs to, not the whole
    // entry.
    auto entry = TerminfoEntry::parse(outside);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->string(0), "ab");
    EXPECT_EQ(entry->string(1), "") << "an offset past the table";
}

// The places terminfo's library looks, in its order; a type that could
// name another path is not looked for.
TEST(TerminfoEntry, LooksWhereTheLibraryLooks) {
    // Two entries go under a temporary TERMINFO folder: one under its first letter, and one under
    // the hexadecimal digits of 'w', which are 77.
    TempDirectory chosen;
    std::string entry = compiledEntry(true, {}, {}, {});
    std::filesystem::create_directories(chosen.path() + "/v");
    std::filesystem::create_directories(chosen.path() + "/77");
    chosen.write("v/velor-test", entry);
    chosen.write("77/what-test", entry);
    Setting terminfo("TERMINFO", chosen.path());
    // Pointing HOME nowhere fixes the ~/.terminfo places without reading a real home folder.
    Setting home("HOME", "/nonexistent");
    // The empty item between the two colons stands for the system's folders.
    Setting dirs("TERMINFO_DIRS", "/first::/last");
    std::vector<std::string> places = terminfoPlaces("xterm");
    std::vector<std::string> expected = {chosen.path() + "/x/xterm",
                                         chosen.path() + "/78/xterm",
                                         "/nonexistent/.terminfo/x/xterm",
                                         "/nonexistent/.terminfo/78/xterm",
                                         "/first/x/xterm",
                                         "/first/78/xterm",
                                         "/etc/terminfo/x/xterm"};
    ASSERT_GE(places.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(places.begin(), places.begin() + 7), expected);
    // /etc/terminfo/x/xterm at index 6 is the first place the empty item yields; /last/x/xterm
    // sits at 12, so /last's hexadecimal place is at 7 + 6 = 13.
    EXPECT_EQ(places[expected.size() + 6], "/last/78/xterm") << "the system's folders stand for the empty one";

    int error = 0;
    // This entry is found in the first place searched, the chosen folder's v subfolder.
    EXPECT_EQ(readTerminfoEntry("velor-test", error), entry);
    EXPECT_EQ(readTerminfoEntry("what-test", error), entry) << "under the letter's hexadecimal digits";
    // xterm is not in the temporary folder, so it can only be found in a later place.
    EXPECT_TRUE(readTerminfoEntry("xterm", error)) << "the system's, after the others";
    // A type containing a slash could reach other paths, and names starting with a dot or empty
    // names are refused as well, even though v/velor-test names a real file.
    for (const char* type : {"../v/velor-test", "v/velor-test", ".hidden", ""}) {
        EXPECT_FALSE(readTerminfoEntry(type, error)) << type;
    }
    // A file that exists but fails to parse gives the damaged message, not the unknown-type one.
    chosen.write("v/velor-damaged", "not an entry");
    std::string problem;
    EXPECT_FALSE(readTerminfo("velor-damaged", problem));
    EXPECT_EQ(problem, "the terminfo description of terminal type \"velor-damaged\" is damaged");
}

// Every entry of the system's database, every standard capability, read
// as the terminfo library reads it.
TEST(TerminfoEntry, ReadsEveryEntryAsTheLibraryDoes) {
    // The entries' own lines and columns, not the window's.
    use_env(false);
    // Counting the types both readers loaded means an empty or unreadable database fails the test
    // instead of passing with nothing checked.
    int checked = 0;
    for (const std::string& type : databaseTypes()) {
        // Types the library refuses are skipped, and nothing is asserted about them.
        if (!loadedByTheLibrary(type)) continue;
        int error = 0;
        std::optional<std::string> bytes = readTerminfoEntry(type.c_str(), error);
        std::optional<TerminfoEntry> entry = bytes ? TerminfoEntry::parse(*bytes) : std::nullopt;
        SCOPED_TRACE(type);
        // Any type the library loads must also be read and parsed by Velor.
        ASSERT_TRUE(entry);
        // boolnames, numnames and strnames list the capabilities in the standard order, which
        // gives the same indexes the entry uses; each list ends in a null.
        for (std::size_t i = 0; boolnames[i]; ++i)
            EXPECT_EQ(entry->flag(i), tigetflag(boolnames[i]) > 0) << boolnames[i];
        for (std::size_t i = 0; numnames[i]; ++i)
            EXPECT_EQ(entry->number(i), std::max(-1, tigetnum(numnames[i]))) << numnames[i];
        for (std::size_t i = 0; strnames[i]; ++i) {
            const char* library = tigetstr(strnames[i]);
            // tigetstr gives null for an absent string and (char*)-1 for a name that is not a
            // string capability; both are compared as empty.
            bool absent = library == nullptr || library == reinterpret_cast<const char*>(-1);
            EXPECT_EQ(entry->string(i), absent ? "" : library) << strnames[i];
        }
        // The entry is freed so the next setupterm starts afresh, and cur_term is nulled so that
        // nothing reads the freed terminal.
        del_curterm(cur_term);
        cur_term = nullptr;
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

// Velor fills terminfo's patterns itself; what it sends must be what the
// library would have sent, for every terminal. A pattern that takes a
// string is none Velor can send: it stays unfilled.
TEST(Terminfo, FillsPatternsAsTheLibraryDoes) {
    // These are the parameterised capabilities that Velor fills itself with at most two numbers.
    const char* patterns[] = {"cup", "hpa", "vpa", "cuf", "csr", "setaf", "setab", "indn", "rin", "cub", "cud", "cuu"};
    for (const std::string& type : databaseTypes()) {
        SCOPED_TRACE(type);
        if (!loadedByTheLibrary(type)) continue;
        for (const char* name : patterns) {
            const char* pattern = tigetstr(name);
            if (pattern == nullptr || pattern == reinterpret_cast<const char*>(-1)) continue;
            std::string kept = pattern;
            // %s and %l take a string argument, so Velor is expected to return an empty result for
            // these patterns.
            bool takesString = kept.find("%s") != std::string::npos || kept.find("%l") != std::string::npos;
            // 255 plus the 1 that %i adds gives the 256 that the %c case below deals with.
            for (int first : {0, 1, 7, 8, 9, 15, 16, 24, 79, 99, 255}) {
                for (int second : {0, 1, 23, 79}) {
                    SCOPED_TRACE(std::string(name) + " " + std::to_string(first) + "," + std::to_string(second));
                    // Velor's filled sequence is compared with the library's once padding has been
                    // removed from the library's.
                    std::string library = withoutPadding(tiparm(kept.c_str(), first, second));
                    std::string velor = expandSequence(kept, first, second);
                    // A %c of 256 cuts the library's string at its NUL; Velor sends 0x80 as for 0.
                    bool libraryCut = velor.size() > library.size() && velor[library.size()] == '\x80';
                    // Only a library string cut short by a NUL is excused; every other result must
                    // match byte for byte.
                    if (!libraryCut) {
                        EXPECT_EQ(velor, takesString ? "" : library);
                    }
                }
            }
        }
        del_curterm(cur_term);
        cur_term = nullptr;
    }
}

// The library's value of a string capability, by its terminfo name.
std::string libraryString(const char* name) {
    // Null and (char*)-1 both become empty, so absent capabilities and names that are not string
    // capabilities compare alike.
    const char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<const char*>(-1) ? std::string{} : std::string(value);
}

// Every terminal Velor can drive is described as the library describes it:
// each sequence, flag, number and key string Velor uses, by its name.
TEST(Terminfo, DescribesEveryTerminalAsTheLibraryDoes) {
    // Lines and columns come from the entry, not from the window, so rowCount and columnCount can
    // be compared.
    use_env(false);
    // The key capabilities are listed in the order Velor's keys must follow, so the comparison
    // checks their order as well as their content.
    const char* keyNames[] = {"kcuu1", "kcud1", "kcub1", "kcuf1", "kpp",  "knp",  "khome", "kend",
                              "kfnd",  "kslt",  "ka1",   "ka3",   "kc1",  "kc3",  "kb2",   "kich1",
                              "kdch1", "kcbt",  "kf1",   "kf2",   "kf3",  "kf4",  "kf5",   "kf6",
                              "kf7",   "kf8",   "kf9",   "kf10",  "kf11", "kf12", "kbs",   "kent"};
    int described = 0;
    for (const std::string& type : databaseTypes()) {
        if (!loadedByTheLibrary(type)) continue;
        SCOPED_TRACE(type);
        std::string problem;
        std::optional<TerminalDescription> d = readTerminfo(type.c_str(), problem);
        // A terminal is drivable only if it can address the cursor and is not hard-copy, and
        // readTerminfo must refuse exactly the other terminals.
        bool drivable = !libraryString("cup").empty() && tigetflag("hc") <= 0;
        EXPECT_EQ(d.has_value(), drivable) << problem;
        if (d) {
            ++described;
            // Fixed sequences are compared with padding removed from the library's value.
            const std::pair<const char*, const std::string*> plain[] = {{"clear", &d->clearScreen},
                                                                        {"el", &d->clearToEndOfLine},
                                                                        {"sgr0", &d->attributesOff},
                                                                        {"bold", &d->bold},
                                                                        {"blink", &d->blink},
                                                                        {"rev", &d->reverse},
                                                                        {"smacs", &d->lineDrawingOn},
                                                                        {"rmacs", &d->lineDrawingOff},
                                                                        {"enacs", &d->enableLineDrawing},
                                                                        {"cr", &d->carriageReturn},
                                                                        {"cud1", &d->cursorDown},
                                                                        {"cuu1", &d->cursorUp},
                                                                        {"cub1", &d->cursorLeft},
                                                                        {"home", &d->cursorHome},
                                                                        {"ind", &d->scrollForward},
                                                                        {"ri", &d->scrollReverse},
                                                                        {"bel", &d->ringBell},
                                                                        {"smcup", &d->enterFullScreen},
                                                                        {"rmcup", &d->leaveFullScreen},
                                                                        {"smkx", &d->keypadOn},
                                                                        {"rmkx", &d->keypadOff},
                                                                        {"cnorm", &d->cursorNormal},
                                                                        {"op", &d->originalColours}};
            for (const auto& [name, value] : plain) EXPECT_EQ(*value, withoutPadding(libraryString(name))) << name;
            // Patterns are compared as the entry holds them, unfilled and with any padding kept.
            const std::pair<const char*, const std::string*> patterns[] = {
                {"cup", &d->cursorAddress},  {"hpa", &d->columnAddress}, {"vpa", &d->rowAddress},
                {"cuf", &d->cursorRight},    {"csr", &d->scrollRegion},  {"setaf", &d->setForeground},
                {"setab", &d->setBackground}};
            for (const auto& [name, value] : patterns) EXPECT_EQ(*value, libraryString(name)) << name;
            EXPECT_EQ(d->autoMargin, tigetflag("am") > 0);
            EXPECT_EQ(d->eatsNewline, tigetflag("xenl") > 0);
            EXPECT_EQ(d->backColourErase, tigetflag("bce") > 0);
            EXPECT_EQ(d->moveInAttributes, tigetflag("msgr") > 0);
            // tigetnum gives -1 for an absent number, which Velor's fields hold as 0.
            EXPECT_EQ(d->colourCount, std::max(0, tigetnum("colors")));
            EXPECT_EQ(d->rowCount, std::max(0, tigetnum("lines")));
            EXPECT_EQ(d->columnCount, std::max(0, tigetnum("cols")));
            std::vector<std::string> keys;
            for (const char* name : keyNames) {
                std::string sequence = withoutPadding(libraryString(name));
                // Absent keys are left out, so Velor's key list must skip them too rather than
                // hold empty sequences.
                if (!sequence.empty()) keys.push_back(sequence);
            }
            std::vector<std::string> velorKeys;
            for (const auto& key : d->keys) velorKeys.push_back(key.sequence);
            EXPECT_EQ(velorKeys, keys);
        }
        del_curterm(cur_term);
        cur_term = nullptr;
    }
    EXPECT_GT(described, 10);
}

TEST(Terminfo, PaddingIsDropped) {
    // A $<…> delay is removed wherever it appears, including one that carries * or / after its
    // number.
    EXPECT_EQ(withoutPadding("\x1b[H\x1b[J$<50>"), "\x1b[H\x1b[J");
    EXPECT_EQ(withoutPadding("$<2*/>\x1b[K$<3>x"), "\x1b[Kx");
}

// Each case fixes the exact message for an unset type, an unknown type and a type with no cup.
TEST(Terminfo, SaysWhyATerminalCannotBeDriven) {
    struct Case {
        const char* type;
        std::string problem;
    };
    const Case cases[] = {
        {"", "TERM is not set, so the terminal cannot be driven"},
        {"no-such-terminal", "terminal type \"no-such-terminal\" is unknown to terminfo"},
        {"dumb", "terminal type \"dumb\" cannot move the cursor, which Velor needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string problem;
        EXPECT_FALSE(readTerminfo(c.type, problem));
        EXPECT_EQ(problem, c.problem);
    }
    std::string problem;
    // This needs xterm-256color installed, since the test stops here without it.
    auto xterm = readTerminfo("xterm-256color", problem);
    ASSERT_TRUE(xterm);
    EXPECT_EQ(xterm->cursorAddress, "\x1b[%i%p1%d;%p2%dH");
    EXPECT_EQ(xterm->colourCount, 256);
    EXPECT_TRUE(xterm->backColourErase);
}

}  // namespace
