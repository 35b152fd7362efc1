/*
 * Turns the program's arguments into a CommandLine: long options by their full name or by a
 * beginning only one of them has, short letters alone or run together, at most one operand, "--"
 * to end the options and "-" for standard input. A Parser walks the arguments left to right, and
 * an option that takes an argument may consume the next one by moving the shared index `at`. Help,
 * version and the first mistake set `finished`, which stops both loops, so what stands later on
 * the line is never looked at. A mistake replaces the whole command, so no option read before it
 * survives. The help and version texts are fixed strings returned as they are.
 */
#include "app/CommandLine.hpp"

#include "codepage/VisibleText.hpp"

#include <string_view>
#include <vector>

namespace {

// The options the parser knows, apart from the operand and "--".
enum class OptionName { Check, Export, Force, Help, Version };

struct Option {
    std::string_view longName;
    // No letter is 0, so findShortOption never matches it.
    char shortName;  // 0 for none
    bool takesArgument;
    OptionName name;
};

// The order of this table is the order in which an ambiguous beginning lists its possibilities.
constexpr Option options[] = {
    {"check", 0, false, OptionName::Check},       {"export", 0, true, OptionName::Export},
    {"force", 0, false, OptionName::Force},       {"help", 'h', false, OptionName::Help},
    {"version", 'V', false, OptionName::Version},
};

// A fresh CommandLine, so nothing set before the mistake is kept; the message is prefixed with the
// program's name.
CommandLine mistake(const std::string& message) {
    CommandLine command;
    command.action = CommandLine::Action::Mistake;
    command.mistake = "velor: " + message;
    return command;
}

// Every piece of the user's own text in a message goes through visibleText and is then quoted.
std::string quoted(std::string_view text) { return "'" + visibleText(text) + "'"; }

// The option whose long name is `name`, or else the one it begins; an
// ambiguous or unknown beginning is a mistake, told in `problem`.
const Option* findLongOption(std::string_view name, std::string& problem) {
    std::vector<const Option*> candidates;
    for (const Option& option : options) {
        // An exact name wins at once, even if it also begins a longer name.
        if (option.longName == name) return &option;
        if (option.longName.starts_with(name)) candidates.push_back(&option);
    }
    // "--ex" begins only "export" and is taken as it. "--=x" gives an empty name, which begins all
    // five, so it is ambiguous and all five are listed.
    if (candidates.size() == 1) return candidates.front();
    if (candidates.empty()) {
        problem = "unrecognized option " + quoted("--" + std::string(name));
        return nullptr;
    }
    problem = "option " + quoted("--" + std::string(name)) + " is ambiguous; possibilities:";
    for (const Option* option : candidates) problem += " " + quoted("--" + std::string(option->longName));
    return nullptr;
}

// Only 'h' and 'V' have letters; any other letter gives null.
const Option* findShortOption(char letter) {
    for (const Option& option : options) {
        if (option.shortName == letter) return &option;
    }
    return nullptr;
}

// Reads the command line argument by argument; `finished` is set once the
// answer is known (help, version, a mistake).
class Parser {
public:
    Parser(int argc, const char* const* argv) : argc(argc), argv(argv) {}

    CommandLine parse() {
        // `at` starts at 1 to skip the program's name. Option handlers may advance it past an
        // argument they consumed, and the loop's increment then moves beyond it.
        for (at = 1; at < argc && !finished; ++at) {
            std::string_view argument = argv[at];
            // After "--", even "-x" is an operand; a lone "-" is always one, meaning standard
            // input.
            if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
                operand(argv[at]);
            } else if (argument == "--") {
                optionsEnded = true;
            } else if (argument.starts_with("--")) {
                longOption(argument.substr(2));
            } else {
                shortOptions(argument.substr(1));
            }
        }
        return command;
    }

private:
    void operand(const char* argument) {
        // A second operand is a mistake, whether it is a file name or "-".
        if (named) return fail("extra operand " + quoted(argument));
        named = true;
        bool standardInput = std::string_view(argument) == "-";
        command.document = {standardInput ? DocumentSource::Kind::StandardInput : DocumentSource::Kind::NamedFile,
                            argument};
    }

    void longOption(std::string_view text) {
        // "--export=html" splits at '='. "--export=" gives an empty argument, which apply rejects
        // as a format; "--force=1" is a mistake.
        std::size_t equals = text.find('=');
        std::string problem;
        const Option* option = findLongOption(text.substr(0, equals), problem);
        if (!option) return fail(problem);
        std::string shownName = quoted("--" + std::string(option->longName));
        if (equals != std::string_view::npos) {
            if (!option->takesArgument) return fail("option " + shownName + " doesn't allow an argument");
            return apply(*option, text.substr(equals + 1));
        }
        if (!option->takesArgument) return apply(*option, {});
        if (at + 1 >= argc) return fail("option " + shownName + " requires an argument");
        // The next argument is consumed even if it begins with '-', so "--export --check" asks for
        // the format "--check".
        apply(*option, argv[++at]);
    }

    void shortOptions(std::string_view letters) {
        // In "-hV", 'h' finishes the parse, so 'V' is never read and help wins.
        for (std::size_t i = 0; i < letters.size() && !finished; ++i) {
            const Option* option = findShortOption(letters[i]);
            if (!option) return fail("invalid option -- " + quoted(letters.substr(i, 1)));
            if (!option->takesArgument) {
                apply(*option, {});
                continue;
            }
            // For a letter that takes an argument, the rest of the same word is that argument, or
            // else the next word.
            if (i + 1 < letters.size()) return apply(*option, letters.substr(i + 1));
            if (at + 1 >= argc) return fail("option requires an argument -- " + quoted(letters.substr(i, 1)));
            return apply(*option, argv[++at]);
        }
    }

    void apply(const Option& option, std::string_view argument) {
        // Help and version finish at once; check and export go through chooseTool; force only sets
        // its flag.
        switch (option.name) {
        case OptionName::Help: return answer(CommandLine::Action::Help);
        case OptionName::Version: return answer(CommandLine::Action::Version);
        case OptionName::Check: return chooseTool(CommandLine::Action::Check);
        case OptionName::Force: command.force = true; return;
        case OptionName::Export:
            if (argument == "text") {
                command.exportFormat = ExportFormat::Text;
            } else if (argument == "ansi") {
                command.exportFormat = ExportFormat::Ansi;
            } else if (argument == "html") {
                command.exportFormat = ExportFormat::Html;
            } else {
                return fail("invalid format " + quoted(argument) + " for '--export' (text, ansi or html)");
            }
            // The format is set before chooseTool, but if chooseTool fails, the mistake replaces
            // it.
            return chooseTool(CommandLine::Action::Export);
        }
    }

    void chooseTool(CommandLine::Action tool) {
        // The action still being View means no tool was chosen yet. The same tool twice is
        // allowed, so with two --export options the last format wins, while "--export=text
        // --check" is a mistake.
        bool other = command.action != CommandLine::Action::View && command.action != tool;
        if (other) return fail("--check and --export cannot go together");
        command.action = tool;
    }

    void answer(CommandLine::Action action) {
        // Nothing after it is read: "--help --bogus" gives help, but "--bogus --help" gives the
        // mistake.
        command.action = action;
        finished = true;
    }

    void fail(const std::string& message) {
        command = mistake(message);
        finished = true;
    }

    int argc;
    const char* const* argv;
    // A member, not a loop variable, so longOption and shortOptions can consume the next argument.
    int at = 1;
    bool named = false;
    bool optionsEnded = false;
    bool finished = false;
    CommandLine command;
};

}  // namespace

// Each call gets a Parser of its own, so no state carries over between calls.
CommandLine parseCommandLine(int argc, const char* const* argv) { return Parser(argc, argv).parse(); }

std::string helpText() {
    return R"(Usage: velor [OPTION]... [FILE]
Show a colour-marked text document. With no FILE, Velor is the PC program:
it shows zun1995.dat 24 lines at a time, as the PC did. With FILE, it shows
any document whole, every line and every character of it, in a window of
any size, as a pager does.

With no FILE, the document is zun1995.dat in the current folder (also under
another letter case, such as ZUN1995.DAT); but when standard input is no
terminal, the viewer's document comes from standard input, as with FILE "-".
The keys always come from the terminal.

Options:
      --check          report the traps in the document, one line each, as
                         FILE:LINE: warning: ...; no terminal needed
      --export=FORMAT  write the whole document to standard output in the
                         viewer's colours: text, ansi or html
      --force          show FILE even though it looks like no text (it holds
                         a NUL byte, or is compressed)
  -h, --help           show this help and end
  -V, --version        show the version and end
      --               end of the options

Keys of the PC program:
  Up, Down                 one line back or forward
  PgUp, PgDn               one page back or forward
  Home, End                the first or the last page
  Left, Right              across, in a window narrower than 80 columns
  1 to 9                   jump to that mark; 0 the first page
  Esc                      end, leaving a short farewell on the screen
  Ctrl+C                   end at once

Keys of the view of FILE (h shows them there):
  Up, Down, k, j, Enter    one line back or forward
  PgUp, PgDn, b, Space, f  one page back or forward
  Home, End, g, <, G, >    the first or the last page
  Left, Right              half a window across, for lines longer than it
  1 to 9, 0                jump to that mark; the first page
  /TEXT, ?TEXT, n, N       search forward or back; the next match, the one before
  h, F1                    the help page
  q, Esc                   end, the terminal showing what it showed before
  Ctrl+C                   stop a long read or search; anywhere else, end at once

The document is PC text: code page 437 with CR LF line ends, or UTF-8 with
LF line ends as written on Linux. Marker lines (beginning with ~) set
colours and marks; see velor(1).

Exit status:
  0    ended with Esc or q; --check found nothing to say
  1    no terminal to run on; --check found something to warn about
  2    the document does not exist
  3    a folder on its path does not exist
  4    too many open files
  5    access denied, or the document is a folder
  30   a read error
  31   any other failure to read the document
  64   a command line Velor cannot follow
  65   FILE is no text document, and --force was not given
  74   the output could not be written (--help, --version, --check, --export)
  255  Ctrl+C, or the signal TERM or HUP

Report bugs to: velor@example.org
)";
}

// VELOR_VERSION is joined to the literals around it at compile time, so it must expand to a string
// literal.
std::string versionText() {
    return "velor " VELOR_VERSION "\n"
           "Copyright (c) 2026 The Velor team\n"
           "License MIT: free to use, copy, change and pass on, with no warranty.\n";
}
