#pragma once

#include "console/Terminal.hpp"

#include <deque>
#include <optional>
#include <vector>

/// Thrown by the fake where the real terminal would end the process.
struct ProgramEnded {
    int status;
};

/// A terminal for tests: keys come from a script, shows and bells are counted,
/// and the end of the program is recorded and thrown as ProgramEnded.
class FakeTerminal final : public Terminal {
public:
    /// One scripted event: a key, or Ctrl+C pressed while the program waits;
    /// or a key typed ahead, there before the program looks; or the window
    /// changing its size while the program waits.
    struct Step {
        std::optional<ConsoleKey> key;
        bool breakKey = false;
        bool typedAhead = false;
        std::optional<WindowSize> resize;
    };

    /// A window of `rows` by `columns`, showing Unicode where `unicode`.
    explicit FakeTerminal(int rows = 25, int columns = 80, bool unicode = true);
    ~FakeTerminal();

    void type(ConsoleKey key) { script.push_back({key, false, false, std::nullopt}); }
    void typeAhead(ConsoleKey key) { script.push_back({key, false, true, std::nullopt}); }
    void typeText(const char* text);
    void pressBreak() { script.push_back({std::nullopt, true, false, std::nullopt}); }
    /// A wait that ends without a key, as a signal ends it.
    void interrupt() { script.push_back({std::nullopt, false, false, std::nullopt}); }
    /// The window takes the new size while the program waits.
    void resize(int rows, int columns) { script.push_back({std::nullopt, false, false, WindowSize{rows, columns}}); }
    /// The window takes the new size while the program works, between waits.
    void resizeAhead(int rows, int columns) {
        script.push_back({std::nullopt, false, true, WindowSize{rows, columns}});
    }

    WindowSize windowSize() override { return size; }
    bool showsUnicode() const override { return unicode; }
    void show(const CellGrid& screen) override;
    std::optional<ConsoleKey> keyWaiting() override;
    std::optional<ConsoleKey> waitForKey() override;
    /// Never sleeps: whether a key typed ahead is there.
    bool typedWithin(int milliseconds) override;
    /// The window takes the size of a resize at the front of the script
    /// that came ahead (`resizeAhead`).
    bool followWindow() override;
    void discardKeys() override;
    void handBack(bool leaveLastScreen) override {
        ++handBacks;
        leftLastScreen = leaveLastScreen;
    }
    [[noreturn]] void exitProcess(int status) override;

    /// How often the terminal was brought up to date: each time, a drawing.
    int shows() const { return static_cast<int>(screens.size()); }
    const CellGrid& lastShown() const { return screens.back(); }

    std::vector<CellGrid> screens;
    int handBacks = 0;
    bool leftLastScreen = false;
    int keysDiscarded = 0;
    std::optional<int> exitStatus;

private:
    WindowSize size;
    bool unicode;
    std::deque<Step> script;
};
