#pragma once

#include "author/exportDocument.hpp"
#include "document/loadDocument.hpp"

#include <string>

/// The exit status when what Velor wrote could not all be written (EX_IOERR).
inline constexpr int WriteErrorStatus = 74;

/// Standard output, written in pieces. A write that fails is remembered, and
/// nothing more is written; `finish` tells of it once, at the end.
class Output {
public:
    /// Writes `text`, then empties it.
    void write(std::string& text);
    /// Writes what is left and makes sure it reached its place. False, after
    /// saying why on standard error ("velor: write error: No space left on
    /// device"), when anything was lost.
    bool finish();

private:
    int error = 0;
};

/// --check: reads the document as the PC program does, without a terminal,
/// and prints what its author should know, one line each on standard output
/// as it is found, and a summary on standard error. Returns the exit status:
/// 0 when there was nothing to warn about, 1 when there was, the PC's code
/// when the document cannot be read, WriteErrorStatus when the output was lost.
int checkCommand(const DocumentSource& source);

/// --export=FORMAT: writes the document to standard output: the PC program's
/// document as the PC draws it; a named one whole, as the Linux view shows
/// it, read front to back. Returns the exit status: 0, the PC's code when
/// the document cannot be read, WriteErrorStatus when the output was lost.
int exportCommand(const DocumentSource& source, ExportFormat format);
