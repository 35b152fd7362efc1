#pragma once

#include "author/exportDocument.hpp"
#include "document/loadDocument.hpp"

#include <string>

/// What the command line asks for: `velor [OPTION]... [FILE]`.
struct CommandLine {
    enum class Action {
        View,     // the viewer, on the document
        Help,     // --help
        Version,  // --version
        Check,    // --check: the document's traps, for its author
        Export,   // --export=FORMAT: the document as text, ANSI or a web page
        Mistake,  // a command line Velor cannot follow
    };
    Action action = Action::View;
    DocumentSource document;
    /// For Export: the format asked for.
    ExportFormat exportFormat = ExportFormat::Text;
    /// --force: show a document that looks like no text.
    bool force = false;
    /// For a mistake: what is wrong, as one line, safe to print.
    std::string mistake;
};

/// The exit status for a command line Velor cannot follow (EX_USAGE).
inline constexpr int UsageStatus = 64;

/// Reads the arguments as GNU programs do: options anywhere, a long option
/// by any unambiguous beginning of its name, its argument after "=" or as
/// the next argument, short options together ("-hV"), "-" for standard
/// input and "--" to end the options. --help and --version answer at once,
/// whatever follows them.
CommandLine parseCommandLine(int argc, const char* const* argv);

/// What --help and --version print.
std::string helpText();
std::string versionText();
