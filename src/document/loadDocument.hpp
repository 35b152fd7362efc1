#pragma once

#include "console/ProgramEnd.hpp"
#include "document/ByteSource.hpp"
#include "document/Document.hpp"

/// Fills `document` (in its empty start state) from `source` in one forward
/// pass. Returns the failed read, if one failed; loading stops there.
std::optional<FileFailure> readDocument(ByteSource& source, Document& document);

/// Opens the document file `fileName`, reads it into `document` and closes it.
/// A failed file operation ends the program through `runtimeError`.
void loadDocument(const char* fileName, Document& document, ProgramEnd& programEnd);
