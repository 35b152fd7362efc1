#pragma once

#include "console/Console.hpp"

/// The PC program: loads zun1995.dat, shows it page by page until Esc, says
/// goodbye and ends the program with status 0. Never returns: it ends the
/// program, also when the document cannot be read (the runtime-error report)
/// and with status 255 on a break.
[[noreturn]] void runViewer(Console& console);
