#pragma once

#include "console/Console.hpp"
#include "document/loadDocument.hpp"

/// Velor itself: loads the document, shows it page by page until Esc (or q),
/// says goodbye and ends the program with status 0. Never returns: it ends
/// the program, also when the document cannot be read (the runtime-error
/// report for the default document, a Linux message for a named one) and
/// with status 255 on a break.
[[noreturn]] void runViewer(Console& console, const DocumentSource& source = {});
