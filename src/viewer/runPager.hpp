#pragma once

#include "console/Console.hpp"

#include <string>

/// How the Linux view is asked for.
struct PagerOptions {
    const char* path = "-";
    bool standardInput = false;
    /// Show a document that looks like no text (a NUL byte, a compressed file).
    bool force = false;
};

/// The exit status when a document is refused as no text (EX_DATAERR).
inline constexpr int NotTextStatus = 65;

/// The Linux view of a named document (a file, or standard input): every
/// line whole, one to a row, in a page the window's size, with a status row
/// that tells where the view is. Never returns: q and Esc end Velor with
/// status 0 and the terminal as it was; a document that cannot be read, or
/// is no text, ends it before the terminal is touched.
[[noreturn]] void runPager(Console& console, const PagerOptions& options);
