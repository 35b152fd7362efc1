#pragma once

// The signals that reach Velor while it runs on a terminal, and how the
// terminal is handed back when one of them ends the program abruptly.
//
// Ctrl+C, TERM and HUP ask for the break; a resize, a suspend (Ctrl+Z) and a
// continue are noted for the key wait to act on. Every other signal whose
// default ends the process (Ctrl+\, USR1, ALRM, PIPE, a crash...) first hands
// the terminal back, with async-signal-safe calls only, then ends the process
// as that signal would have, so that the shell reports it.

#include <csignal>
#include <string_view>

#include <termios.h>

/// Installs the handlers. Touches no terminal.
void installSignalHandlers();

/// For the tools that need no terminal: Ctrl+C, TERM and HUP end Velor at
/// once with `status`, as they end the viewer.
void endOnBreakSignals(int status);

/// Suspend (Ctrl+Z) is left to the system until the terminal is taken over.
void handleSuspend(bool handle);

/// What to do if a signal ends Velor while it holds the terminal: write
/// `restoreBytes` (at most 512) to `descriptor`, then set `modes`. Until
/// called, and after `forgetTerminalRestore`, such a signal ends Velor at once.
void armTerminalRestore(int descriptor, const termios& modes, std::string_view restoreBytes);
void forgetTerminalRestore();

/// The flags the key wait acts on; each call clears its flag.
bool takeResized();
/// Whether a resize, suspend or continue waits to be acted on.
bool signalWaiting();
bool takeSuspendRequest();
bool takeContinued();

/// A descriptor that turns readable when a signal the key wait acts on comes
/// (Ctrl+C, TERM, HUP, a resize, a suspend, a continue). A wait with a time
/// limit sleeps on it beside the terminal, so that a signal that comes after
/// it looked at the flags, and before it sleeps, still wakes it. -1 until the
/// handlers are installed.
int signalWakeDescriptor();
/// Empties it; called before the flags are looked at, so that a signal that
/// comes after the look leaves it readable.
void clearSignalWakes();

/// The key wait with no time limit sleeps in a read of the terminal alone,
/// the cheapest wait there is. Between these two calls, a signal it acts on
/// turns `descriptor` non-blocking (a call a handler may make), so that a
/// read it interrupted, or that begins after it came, returns at once: look
/// at the flags after the first call, before reading. The second makes the
/// descriptor block again.
void beginWakeableRead(int descriptor);
void endWakeableRead();
