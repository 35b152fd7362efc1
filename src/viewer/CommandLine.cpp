/*
 * Turns the program's arguments into a CommandLine by scanning them left to right: one optional
 * operand names the document, --help and --version end the scan at once, and the first mistake
 * ends it with a message ready to print. helpText and versionText give the texts for those two
 * actions.
 */
#include "viewer/CommandLine.hpp"

#include <string_view>

namespace {

constexpr std::string_view ExportOption = "--export";

bool knownExportFormat(std::string_view format) { return format == "text" || format == "ansi" || format == "html"; }

CommandLine mistake(std::string message) {
    CommandLine command;
    command.action = CommandLine::Action::Mistake;
    command.mistake = std::move(message);
    return command;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine command;
    bool named = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // A lone "-" is not an option, so it becomes the operand naming standard input; after "--"
        // every argument is an operand, even one that starts with a dash.
        bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!option) {
            // A second operand is refused, whether it comes before or after "--".
            if (named) return mistake("velor: extra operand '" + std::string(argument) + "'");
            named = true;
            bool standardInput = argument == "-";
            command.document = {standardInput ? DocumentSource::Kind::StandardInput : DocumentSource::Kind::NamedFile,
                                argv[i]};
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            // Arguments after --help are never looked at, so "--help --bogus" still asks for help;
            // a mistake before it has already returned.
            command.action = CommandLine::Action::Help;
            return command;
        } else if (argument == "--version") {
            command.action = CommandLine::Action::Version;
            return command;
        } else if (argument == "--check") {
            // Each of the two options checks for the action the other set earlier, so the conflict
            // is caught in either order; a repeated --check changes nothing.
            if (command.action == CommandLine::Action::Export)
                return mistake("velor: --check and --export cannot go together");
            command.action = CommandLine::Action::Check;
        } else if (argument == ExportOption || argument.starts_with(std::string(ExportOption) + "=")) {
            if (command.action == CommandLine::Action::Check)
                return mistake("velor: --check and --export cannot go together");
            if (argument == ExportOption) return mistake("velor: option '--export' requires an argument");
            // Takes what follows the '=': "--export=html" gives "html", and "--export=" gives an
            // empty format, which the check below refuses. A later --export replaces an earlier
            // one's format.
            command.exportFormat = argument.substr(ExportOption.size() + 1);
            if (!knownExportFormat(command.exportFormat)) {
                return mistake("velor: invalid format '" + command.exportFormat +
                               "' for '--export' (text, ansi or html)");
            }
            command.action = CommandLine::Action::Export;
        } else if (argument.starts_with("--")) {
            return mistake("velor: unrecognized option '" + std::string(argument) + "'");
        } else {
            // A short option is reported by its first letter only: "-xy" gives invalid option --
            // 'x'.
            return mistake("velor: invalid option -- '" + std::string(argument.substr(1, 1)) + "'");
        }
    }
    // With no action option given, the action is the one CommandLine starts with.
    return command;
}

std::string helpText() {
    return R"(Usage: velor [OPTION]... [FILE]
Show a colour-marked text document 24 lines at a time, as the PC showed it.

With no FILE, the document is zun1995.dat in the current folder (also under
another letter case, such as ZUN1995.DAT). With FILE "-", it is read from
standard input; the keys still come from the terminal.

Options:
      --check          report the traps in the document, one line each, as
                         FILE:LINE: warning: ...; no terminal needed
      --export=FORMAT  write the whole document to standard output in the
                         viewer's colours: text, ansi or html
      --help           show this help and end
      --version        show the version and end
      --               end of the options

Keys:
  Up, Down, k, j          one line back or forward
  PgUp, PgDn, b, Space, f one page (24 lines) back or forward
  Home, End, g, <, G, >   the first or the last page
  1 to 9                  jump to that mark; 0 the first page
  Esc, q                  end, leaving a short farewell on the screen
  Ctrl+C                  end at once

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
  255  Ctrl+C, or the signal TERM or HUP
)";
}

// VELOR_VERSION has to expand to a string literal, which is joined to the rest at compile time.
std::string versionText() {
    return "velor " VELOR_VERSION "\n"
           "Copyright (c) 2026 The Velor team\n"
           "License MIT: free to use, copy, change and pass on, with no warranty.\n";
}
