#pragma once

#include "console/KeyCodes.hpp"
#include "console/CellGrid.hpp"

#include <optional>

/// What the console needs of a real terminal: show the screen model, hand over
/// whole keys, and end the process. The program uses the terminfo backend;
/// tests use a fake.
class Terminal {
public:
    /// Brings the terminal up to date with `screen`, shown at its top left,
    /// taking it over on first use. The terminal keeps `screen` to paint it
    /// again after a resize or a suspend, and on the main screen when it hands
    /// the terminal back.
    virtual void show(const CellGrid& screen) = 0;

    /// A key already typed, if one is; never waits. Keys typed ahead are taken
    /// before the screen is shown again, so that a flood of keys costs one paint.
    virtual std::optional<ConsoleKey> keyWaiting() = 0;

    /// Sleeps until a key is typed or the wait is interrupted (a signal, a
    /// resize). Returns the key, or nothing when interrupted. Costs no CPU
    /// while it sleeps.
    virtual std::optional<ConsoleKey> waitForKey() = 0;

    /// Drops the keys typed but not yet read.
    virtual void discardKeys() = 0;

    /// Restores the terminal as it was found, its main screen showing the last
    /// screen shown. Does nothing when the terminal was never taken over.
    virtual void handBack() = 0;

    [[noreturn]] virtual void exitProcess(int status) = 0;

protected:
    ~Terminal() = default;
};
