#pragma once

#include "console/KeyCodes.hpp"
#include "console/CellGrid.hpp"

#include <optional>

/// A window's size in rows and columns.
struct WindowSize {
    int rows;
    int columns;

    bool operator==(const WindowSize&) const = default;
};

/// What the console needs of a real terminal: show the screen model, hand over
/// whole keys, and end the process. The program uses the terminfo backend;
/// tests use a fake.
class Terminal {
public:
    /// The window's size as the terminal last told it. Touches nothing.
    virtual WindowSize windowSize() = 0;

    /// Whether the terminal shows characters beyond ASCII as themselves (a
    /// UTF-8 locale); elsewhere only ASCII and the PC's box drawing.
    virtual bool showsUnicode() const = 0;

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
    /// while it sleeps. After a resize the terminal paints the last screen
    /// again where it still fits; the console lays out the next one.
    virtual std::optional<ConsoleKey> waitForKey() = 0;
    /// Sleeps until something is typed, the wait is interrupted, or
    /// `milliseconds` pass; whether something was typed (a key to take with
    /// `keyWaiting`, or the start of one).
    virtual bool typedWithin(int milliseconds) = 0;
    /// For long work between waits: acts on a resize, a suspend or a
    /// continue that came since the last wait, as a wait would. True where
    /// the console is to lay the screen out again.
    virtual bool followWindow() = 0;

    /// Drops the keys typed but not yet read.
    virtual void discardKeys() = 0;

    /// Restores the terminal as it was found; its main screen shows the last
    /// screen shown where `leaveLastScreen`, and what it showed before Velor
    /// otherwise. Does nothing when the terminal was never taken over.
    virtual void handBack(bool leaveLastScreen) = 0;

    [[noreturn]] virtual void exitProcess(int status) = 0;

protected:
    ~Terminal() = default;
};
