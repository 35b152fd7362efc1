// Loads arbitrary bytes in each reading (the PC's, Unix line ends, UTF-8,
// both) and checks what the loader promises of every document: the
// invariants of its tables, and the same document whatever the size of the
// reads the bytes arrive in (UTF-8 characters cut between reads included).

#include "document/loadDocument.hpp"
#include "support/DocumentChecks.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

std::unique_ptr<Document> load(std::string_view bytes, std::size_t chunk, const Reading& reading) {
    auto document = std::make_unique<Document>();
    StringSource source(bytes, chunk);
    if (readDocument(source, *document, reading)) fail("a string source", "reported a failure");
    return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (Reading reading : {Reading{false, false}, Reading{true, false}, Reading{false, true}, Reading{true, true}}) {
        auto whole = load(bytes, SIZE_MAX, reading);
        std::string problem = invariantProblem(*whole, reading);
        if (!problem.empty()) fail("invariant broken", problem);

        auto chunked = load(bytes, 1 + size % 7, reading);
        if (storedLines(*whole) != storedLines(*chunked) || recordedMarks(*whole) != recordedMarks(*chunked)) {
            fail("reading in chunks", "gave another document");
        }
    }
    return 0;
}
