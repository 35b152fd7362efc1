#include "app/CommandLine.hpp"
#include "author/authorTools.hpp"
#include "console/Console.hpp"
#include "terminal/TtyTerminal.hpp"
#include "viewer/runViewer.hpp"

#include <cstdio>

namespace {

// What needs no terminal: help, version, the tools for authors, and a
// command line Velor cannot follow.
int answerWithoutTerminal(const CommandLine& command) {
    switch (command.action) {
    case CommandLine::Action::Help: std::fputs(helpText().c_str(), stdout); return 0;
    case CommandLine::Action::Version: std::fputs(versionText().c_str(), stdout); return 0;
    case CommandLine::Action::Check: return checkCommand(command.document);
    case CommandLine::Action::Export: return exportCommand(command.document, command.exportFormat);
    default:
        std::fprintf(stderr, "%s\nTry 'velor --help' for more information.\n", command.mistake.c_str());
        return UsageStatus;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine command = parseCommandLine(argc, argv);
    if (command.action != CommandLine::Action::View) return answerWithoutTerminal(command);
    // Outside the stack, which would take memory for all of them at once.
    static TtyTerminal terminal;
    static Console console(terminal);
    runViewer(console, command.document);
}
