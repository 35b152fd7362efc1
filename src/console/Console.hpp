#pragma once

#include "console/KeyCodes.hpp"
#include "console/ProgramEnd.hpp"
#include "console/ScreenModel.hpp"
#include "console/Terminal.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

/// The PC text console Velor draws on and reads keys from. Every operation acts
/// on the screen model; the terminal is brought up to date from it in one batch
/// when the program is about to wait for a key, and when it ends.
class Console final : public ProgramEnd {
public:
    explicit Console(Terminal& terminal) : terminal(terminal) {}

    void setForeground(int n);
    void setBackground(int n);
    void moveTo(int column, int row);
    void clearAll();
    void clearRestOfRow();
    /// Outputs each byte in turn by the console's rules.
    void write(std::string_view bytes);
    /// Outputs byte 13, then byte 10.
    void newLine();

    /// True when a scan code is pending or a key waits. Where no key waits it
    /// sleeps until something happens, so a caller may poll it in a loop.
    bool keyReady();
    /// One key code; a key without a character gives 0 and leaves its scan code
    /// pending for the next call, which then does not wait.
    std::uint8_t getKey();

    [[noreturn]] void endProgram(int status) override;
    [[noreturn]] void runtimeError(int code, ErrorLocation where) override;

    const ScreenModel& screen() const { return model; }

private:
    std::uint8_t takeKey();
    void actOnBreak();
    void showChanges();

    ScreenModel model;
    Terminal& terminal;
    std::uint8_t pendingScan = 0;
    std::optional<ConsoleKey> waitingKey;
    bool changedSinceShown = false;
};
