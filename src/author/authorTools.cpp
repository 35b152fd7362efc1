/*
 * Runs the two author tools, --check and --export, both writing to standard output through Output,
 * which flushes stdio first and then writes large pieces straight to the descriptor, keeping the
 * first failure so that later writes are skipped. checkCommand gathers a line for each diagnostic
 * raised while loading, sends them on in 64 KiB pieces and puts a summary on standard error.
 * exportCommand either loads the PC program's document and exports it whole, or streams a named
 * document, handing each gathered piece to Output through a callback.
 */
#include "author/authorTools.hpp"

#include "author/checkDocument.hpp"
#include "codepage/VisibleText.hpp"
#include "document/DocumentFile.hpp"
#include "document/NamedDocument.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

// How much output gathers before it is written.
constexpr std::size_t OutputPiece = 64 * 1024;

// Says why a document cannot be read, as Linux programs do; the PC's code.
int unreadable(const char* name, const FileFailure& failure) {
    std::fprintf(stderr, "%s\n", unreadableDocumentMessage(name, failure).c_str());
    return failure.code;
}

}  // namespace

// Straight to the descriptor, past stdio's buffer: the pieces are large.
void Output::write(std::string& text) {
    std::string_view left = text;
    // Flushing stdio first keeps anything printed through it ahead of these bytes; a failed flush
    // that leaves errno at 0 is still recorded, as EIO.
    if (error == 0 && std::fflush(stdout) != 0) error = errno != 0 ? errno : EIO;
    while (error == 0 && !left.empty()) {
        ssize_t written = ::write(STDOUT_FILENO, left.data(), left.size());
        if (written > 0) {
            left.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno != EINTR) {
            error = errno;
        }
    }
    // The text is emptied even after a failure, so the caller's buffer never grows once writing
    // has stopped.
    text.clear();
}

bool Output::finish() {
    if (error == 0 && std::fflush(stdout) != 0) error = errno != 0 ? errno : EIO;
    // ferror catches a stdio write that failed earlier, even when the flush itself succeeded.
    if (error == 0 && std::ferror(stdout)) error = EIO;
    if (error == 0) return true;
    std::fprintf(stderr, "velor: write error: %s\n", std::strerror(error));
    return false;
}

int checkCommand(const DocumentSource& source) {
    Output output;
    std::string name = source.path;
    std::string text;
    std::int64_t warnings = 0;
    DocumentChecker checker([&](const Diagnostic& diagnostic) {
        text += diagnosticLine(name, diagnostic) + "\n";
        // The diagnostic's warning flag adds 1 for a warning and 0 for a note, so notes never
        // change the exit status.
        warnings += diagnostic.warning;
        if (text.size() >= OutputPiece) output.write(text);
    });
    Reading reading;
    std::optional<FileFailure> failure = loadDocument(source, programDocument(), reading, nullptr, &checker, &name);
    // An unreadable document returns before checker.finish, so none of the warnings that need the
    // whole document are raised.
    if (failure) return unreadable(source.path, *failure);
    checker.finish();
    output.write(text);
    if (!output.finish()) return WriteErrorStatus;
    const Document& document = programDocument();
    std::string counted =
        " (" + quantity(document.endIndex - 1, "line") + ", " + quantity(document.markCount, "mark") + ")";
    std::string verdict = warnings == 0 ? "no warnings" : quantity(warnings, "warning");
    std::fprintf(stderr, "velor: %s: %s%s\n", visibleText(name).c_str(), verdict.c_str(), counted.c_str());
    return warnings == 0 ? 0 : 1;
}

int exportCommand(const DocumentSource& source, ExportFormat format) {
    Output output;
    std::string out;
    if (source.kind == DocumentSource::Kind::DefaultFile) {
        Reading reading;
        std::string name;
        if (auto failure = loadDocument(source, programDocument(), reading, nullptr, nullptr, &name)) {
            return unreadable(source.path, *failure);
        }
        exportDocument(programDocument(), format, name, out);
        output.write(out);
    } else {
        NamedDocument document;
        bool standardInput = source.kind == DocumentSource::Kind::StandardInput;
        if (auto failure = document.open(source.path, standardInput)) return unreadable(source.path, *failure);
        auto failure = exportNamedDocument(document, format, standardInput ? "standard input" : source.path, out,
                                           [&] { output.write(out); });
        if (failure) {
            // Finishing here still reports a lost write on standard error, but the exit status is
            // the unreadable document's code.
            output.finish();
            return unreadable(source.path, *failure);
        }
    }
    return output.finish() ? 0 : WriteErrorStatus;
}
