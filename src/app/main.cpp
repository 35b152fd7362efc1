#include "app/CommandLine.hpp"
#include "author/authorTools.hpp"
#include "console/Console.hpp"
#include "document/DocumentFile.hpp"
#include "terminal/TerminalSignals.hpp"
#include "terminal/TtyTerminal.hpp"
#include "viewer/runPager.hpp"
#include "viewer/runViewer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <fcntl.h>
#include <unistd.h>

// An exception nobody catches (the one Velor can meet is running out of
// memory) ends Velor as an abort does, after one line on standard error;
// the abort's handler gives the terminal back. This takes the place of the
// C++ runtime's own handler, which names the exception's type and so brings
// in the runtime's name demangler: some 40 KiB of program, mapped at every
// start and never run.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    const char* what = "an exception nobody caught";
    if (std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) {}
    }
    std::fprintf(stderr, "velor: ended by %s\n", what);
    std::abort();
}
}  // namespace __gnu_cxx

namespace {

// Writes `text` on standard output; the status, which tells whether all of
// it got there.
int print(std::string text) {
    Output output;
    output.write(text);
    return output.finish() ? 0 : WriteErrorStatus;
}

// What needs no terminal: help, version, the tools for authors, and a
// command line Velor cannot follow. A break ends them as it ends the viewer.
int answerWithoutTerminal(const CommandLine& command) {
    endOnBreakSignals(BreakStatus);
    switch (command.action) {
    case CommandLine::Action::Help: return print(helpText());
    case CommandLine::Action::Version: return print(versionText());
    case CommandLine::Action::Check: return checkCommand(command.document);
    case CommandLine::Action::Export: return exportCommand(command.document, command.exportFormat);
    default:
        std::fprintf(stderr, "%s\nTry 'velor --help' for more information.\n", command.mistake.c_str());
        return UsageStatus;
    }
}

bool closed(int descriptor) { return fcntl(descriptor, F_GETFD) == -1 && errno == EBADF; }

// A standard descriptor closed by whoever started Velor is filled with
// /dev/null, so that a file Velor opens, or the terminal it opens for its
// keys, never takes its number and is never read as the document or
// written as its output. Standard output stays closed for the tools, whose
// writes to it then fail and say so.
void fillClosedStandardDescriptors(bool forTheViewer) {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (!closed(descriptor) || (descriptor == 1 && !forTheViewer)) continue;
        int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) ::close(opened);
    }
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine command = parseCommandLine(argc, argv);
    bool standardInputClosed = closed(0);
    fillClosedStandardDescriptors(command.action == CommandLine::Action::View);
    DocumentSource& document = command.document;
    if (document.kind == DocumentSource::Kind::StandardInput && standardInputClosed) {
        std::fprintf(stderr, "%s\n",
                     unreadableDocumentMessage("-", FileFailure{FileOperation::Open, 0, false, EBADF}).c_str());
        return pcErrorCode(EBADF);
    }
    if (command.action != CommandLine::Action::View) return answerWithoutTerminal(command);
    // Without a document named, a document piped in is shown, as pagers do.
    if (document.kind == DocumentSource::Kind::DefaultFile && !standardInputClosed && !isatty(STDIN_FILENO)) {
        document = {DocumentSource::Kind::StandardInput, "-"};
    }
    // Outside the stack, which would take memory for all of them at once.
    static TtyTerminal terminal;
    bool pcProgram = document.kind == DocumentSource::Kind::DefaultFile;
    static Console console(terminal, pcProgram ? Console::Face::PcScreen : Console::Face::Canvas);
    if (pcProgram) runViewer(console);
    bool standardInput = document.kind == DocumentSource::Kind::StandardInput;
    runPager(console, PagerOptions{document.path, standardInput, command.force});
}
