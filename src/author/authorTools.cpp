#include "author/authorTools.hpp"

#include "author/checkDocument.hpp"
#include "document/DocumentFile.hpp"

#include <cstdio>
#include <string>

namespace {

// Loads the document; where it cannot be read, says why as Linux programs
// do. The PC's code, or 0 when it was read.
int load(const DocumentSource& source, Reading& reading, LoadObserver* observer = nullptr) {
    std::optional<FileFailure> failure = loadDocument(source, programDocument(), reading, nullptr, observer);
    if (!failure) return 0;
    std::fprintf(stderr, "%s\n", unreadableDocumentMessage(source.path, *failure).c_str());
    return failure->code;
}

std::string quantity(int number, const char* thing) {
    return std::to_string(number) + " " + thing + (number == 1 ? "" : "s");
}

}  // namespace

int checkCommand(const DocumentSource& source) {
    DocumentChecker checker;
    Reading reading;
    if (int code = load(source, reading, &checker)) return code;
    int warnings = 0;
    for (const Diagnostic& diagnostic : checker.diagnostics(reading)) {
        std::printf("%s\n", diagnosticLine(source.path, diagnostic).c_str());
        warnings += diagnostic.warning;
    }
    std::fflush(stdout);
    const Document& document = programDocument();
    std::string counted =
        " (" + quantity(document.endIndex - 1, "line") + ", " + quantity(document.markCount, "mark") + ")";
    std::string verdict = warnings == 0 ? "no warnings" : quantity(warnings, "warning");
    std::fprintf(stderr, "velor: %s: %s%s\n", source.path, verdict.c_str(), counted.c_str());
    return warnings == 0 ? 0 : 1;
}

int exportCommand(const DocumentSource& source, ExportFormat format) {
    Reading reading;
    if (int code = load(source, reading)) return code;
    std::string out;
    exportDocument(programDocument(), format, source.path, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
