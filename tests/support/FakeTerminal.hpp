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
    /// or a key typed ahead, there before the program looks.
    struct Step {
        std::optional<ConsoleKey> key;
        bool breakKey = false;
        bool typedAhead = false;
    };

    FakeTerminal();
    ~FakeTerminal();

    void type(ConsoleKey key) { script.push_back({key}); }
    void typeAhead(ConsoleKey key) { script.push_back({key, false, true}); }
    void typeText(const char* text);
    void pressBreak() { script.push_back({std::nullopt, true}); }
    /// A wait that ends without a key, as a resize ends it.
    void interrupt() { script.push_back({std::nullopt, false}); }

    void show(const CellGrid& screen) override;
    std::optional<ConsoleKey> keyWaiting() override;
    std::optional<ConsoleKey> waitForKey() override;
    void discardKeys() override;
    void handBack() override { ++handBacks; }
    [[noreturn]] void exitProcess(int status) override;

    /// How often the terminal was brought up to date: each time, a drawing.
    int shows() const { return static_cast<int>(screens.size()); }
    const CellGrid& lastShown() const { return screens.back(); }

    std::vector<CellGrid> screens;
    int handBacks = 0;
    int keysDiscarded = 0;
    std::optional<int> exitStatus;

private:
    std::deque<Step> script;
};
