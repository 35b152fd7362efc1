#pragma once

#include "document/Document.hpp"

#include <string>
#include <string_view>

enum class ExportFormat {
    Text,  // UTF-8 text, the PC's glyphs as Unicode, no colour
    Ansi,  // the same with SGR colours on black, for less -R and cat
    Html,  // one standalone page: black, the 16 PC colours, marks linked
};

/// Appends to `out` every stored line of `document` as the viewer shows it,
/// in `format`. `title` names the page of an HTML export.
void exportDocument(const Document& document, ExportFormat format, std::string_view title, std::string& out);
