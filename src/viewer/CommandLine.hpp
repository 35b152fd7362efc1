#pragma once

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
    std::string exportFormat;
    /// For a mistake: what is wrong, as one line.
    std::string mistake;
};

/// The exit status for a command line Velor cannot follow (EX_USAGE).
inline constexpr int UsageStatus = 64;

/// Reads the arguments. "-" is standard input, "--" ends the options, and
/// --help and --version answer whatever else the line holds.
CommandLine parseCommandLine(int argc, const char* const* argv);

/// What --help and --version print.
std::string helpText();
std::string versionText();
