#pragma once

// The break request: set at any moment by Ctrl+C or a terminating signal, acted
// on by the console at the end of its next write, new line or key read.
//
// Ctrl+C is told apart from the signals TERM and HUP and a terminal that is
// gone: in the Linux view it stops a long read or search and the view goes
// on, where the others always end the program.

/// Asks the program to end as on Ctrl+Break. Safe in a signal handler.
/// `interruptKey`: the request comes from Ctrl+C.
void requestBreak(bool interruptKey = false) noexcept;

bool breakRequested() noexcept;

/// A request, but only from Ctrl+C.
bool onlyInterruptKey() noexcept;

/// Forgets a request that came from Ctrl+C alone, after a long read it stopped.
void withdrawInterrupt() noexcept;

/// Forgets every request. Tests use it between cases; the program never does.
void withdrawBreakRequest() noexcept;
