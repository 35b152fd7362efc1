#pragma once

// The break request: set at any moment by Ctrl+C or a terminating signal, acted
// on by the console at the end of its next write, new line or key read.

/// Asks the program to end as on Ctrl+Break. Safe in a signal handler.
void requestBreak() noexcept;

bool breakRequested() noexcept;

/// Forgets a request. Tests use it between cases; the program never does.
void withdrawBreakRequest() noexcept;
