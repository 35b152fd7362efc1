#pragma once

#include "document/ByteSource.hpp"
#include "document/Document.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class ExportFormat {
    Text,  // UTF-8 text, the PC's glyphs as Unicode, no colour
    Ansi,  // the same with SGR colours on black, for less -R and cat
    Html,  // one standalone page: black, the 16 PC colours, marks linked
};

/// Appends to `out` every stored line of the PC program's `document` as the
/// PC's page draws it, in `format`. `title` names the page of an HTML export.
void exportDocument(const Document& document, ExportFormat format, std::string_view title, std::string& out);

class NamedDocument;

/// Appends to `out` every stored line of `document`, read front to back, as
/// the Linux view shows it: whole, a tab as spaces to the next multiple of
/// 8, control bytes as their PC glyphs, the characters of a UTF-8 document
/// as they are. `flush` is called whenever `out` has grown, to pass it on
/// and empty it, so that a document of any size takes little memory.
/// Returns the read that failed, if one did.
std::optional<FileFailure> exportNamedDocument(NamedDocument& document, ExportFormat format, std::string_view title,
                                               std::string& out, const std::function<void()>& flush);
