#pragma once

#include "console/Console.hpp"

/// The document file, looked for in the current directory.
inline constexpr const char* DocumentFileName = "zun1995.dat";

/// Velor itself: loads the document, shows it page by page until Esc, says
/// goodbye and ends the program with status 0. Never returns: it ends the
/// program, also with the runtime-error report when the document cannot be
/// read, and with status 255 on a break.
[[noreturn]] void runViewer(Console& console);
