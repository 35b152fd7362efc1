#pragma once

#include "author/exportDocument.hpp"
#include "document/loadDocument.hpp"

/// --check: reads the document as the viewer does, without a terminal, and
/// prints what its author should know, one line each on standard output, and
/// a summary on standard error. Returns the exit status: 0 when there was
/// nothing to warn about, 1 when there was, the PC's code when the document
/// cannot be read.
int checkCommand(const DocumentSource& source);

/// --export=FORMAT: writes the document, as the viewer shows it, to standard
/// output. Returns the exit status: 0, or the PC's code when the document
/// cannot be read.
int exportCommand(const DocumentSource& source, ExportFormat format);
