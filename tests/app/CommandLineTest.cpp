/*
 * Checks that parseCommandLine reads an argument list the way GNU programs do, turning it into an
 * action, a document source, an export format and a mistake message. Each row of a table of cases
 * goes through a helper that builds argv with the program name first. The action and the mistake
 * text are compared for every row. The document and its path are compared only when the parse is
 * not a mistake, and the format only for an export.
 */
#include "app/CommandLine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;
using Kind = DocumentSource::Kind;

// Builds argv as a C program receives it: "velor" in slot 0, then each argument's c_str(). These
// pointers borrow from `arguments`, so they are valid only while the caller's vector lives, and
// the loop below keeps each case alive across the parse and the checks.
CommandLine parse(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"velor"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The command line as GNU programs read it.
TEST(CommandLine, ReadsArgumentsAsGnuProgramsDo) {
    // The defaults are the common case: no file named means the default file zun1995.dat, text
    // format and an empty mistake. A row therefore gives only the fields that differ from them.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Action action;
        Kind document = Kind::DefaultFile;
        std::string path = "zun1995.dat";
        ExportFormat format = ExportFormat::Text;
        std::string mistake = "";
    };
    // Mistake rows give an empty path and a default format only to reach the mistake field,
    // because the loop never compares those two for a mistake.
    const Case cases[] = {
        {"nothing: the PC program", {}, Action::View},
        {"a file", {"guide.dat"}, Action::View, Kind::NamedFile, "guide.dat"},
        {"a dash: standard input", {"-"}, Action::View, Kind::StandardInput, "-"},
        {"a name like an option after --", {"--", "-x"}, Action::View, Kind::NamedFile, "-x"},
        {"an option after the file", {"guide.dat", "--check"}, Action::Check, Kind::NamedFile, "guide.dat"},
        {"--export=FORMAT", {"--export=html", "g"}, Action::Export, Kind::NamedFile, "g", ExportFormat::Html},
        {"--export FORMAT", {"--export", "ansi", "g"}, Action::Export, Kind::NamedFile, "g", ExportFormat::Ansi},
        {"an abbreviation", {"--exp=text"}, Action::Export},
        {"--vers", {"--vers"}, Action::Version},
        {"-h", {"-h"}, Action::Help},
        {"-V", {"-V"}, Action::Version},
        {"--help wins over what follows", {"a", "--help", "--bad"}, Action::Help, Kind::NamedFile, "a"},
        {"an unknown option", {"--x"}, Action::Mistake, Kind::DefaultFile, "", {}, "velor: unrecognized option '--x'"},
        {"an unknown short option", {"-x"}, Action::Mistake, Kind::DefaultFile, "", {}, "velor: invalid option -- 'x'"},
        {"a second file", {"a", "b"}, Action::Mistake, Kind::DefaultFile, "", {}, "velor: extra operand 'b'"},
        {"no format",
         {"--export"},
         Action::Mistake,
         Kind::DefaultFile,
         "",
         {},
         "velor: option '--export' requires an argument"},
        {"an unknown format",
         {"--export=pdf"},
         Action::Mistake,
         Kind::DefaultFile,
         "",
         {},
         "velor: invalid format 'pdf' for '--export' (text, ansi or html)"},
        {"an argument to --help",
         {"--help=x"},
         Action::Mistake,
         Kind::DefaultFile,
         "",
         {},
         "velor: option '--help' doesn't allow an argument"},
        {"both tools",
         {"--check", "--export=text"},
         Action::Mistake,
         Kind::DefaultFile,
         "",
         {},
         "velor: --check and --export cannot go together"},
        {"an escape in an option is shown, not sent",
         {"-\x1b"},
         Action::Mistake,
         Kind::DefaultFile,
         "",
         {},
         "velor: invalid option -- '\\033'"},
        {"an escape in a long option",
         {"--\x1b[2J"},
         Action::Mistake,
         Kind::DefaultFile,
         "",
         {},
         "velor: unrecognized option '--\\033[2J'"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE puts the case's name into any failure message, so a failing row can be
        // found in the table.
        SCOPED_TRACE(c.name);
        CommandLine command = parse(c.arguments);
        EXPECT_EQ(command.action, c.action);
        EXPECT_EQ(command.mistake, c.mistake);
        // After a mistake only the action and the message are checked; the document and path a
        // failed parse holds are not compared.
        if (c.action == Action::Mistake) continue;
        EXPECT_EQ(command.document.kind, c.document);
        EXPECT_EQ(std::string(command.document.path), c.path);
        // The format is compared only for exports, so rows of other actions can leave it at Text
        // without it being checked.
        if (c.action == Action::Export) {
            EXPECT_EQ(command.exportFormat, c.format);
        }
    }
}

}  // namespace
