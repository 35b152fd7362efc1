#pragma once

#include "document/ByteSource.hpp"
#include "document/Document.hpp"

#include <optional>

/// Fills `document` (in its empty start state) from `source` in one forward
/// pass. Returns the failed read, if one failed; loading stops there.
std::optional<FileFailure> readDocument(ByteSource& source, Document& document);

/// Opens the document file `fileName`, reads it into `document` and closes
/// it. Returns the first file operation that failed, if one did; loading
/// stops there. `stopRequested`, when given, can cut the opening and reading
/// short (a failure marked `stopped`).
std::optional<FileFailure> loadDocument(const char* fileName, Document& document, bool (*stopRequested)() = nullptr);
