#pragma once

#include <cstdint>
#include <string>

/// Where a failed operation stands, reported as two groups of four hex digits (SSSS:OOOO).
struct ErrorLocation {
    std::uint16_t segment;
    std::uint16_t offset;
};

/// The exit status after a break (Ctrl+C, or a TERM or HUP signal).
inline constexpr int BreakStatus = 255;

/// The two ways Velor ends. The console implements them and hands the terminal
/// back first, so that whatever is printed last lands on a sane terminal.
class ProgramEnd {
public:
    /// Ends the program with exit status `status` AND 255.
    [[noreturn]] virtual void endProgram(int status) = 0;

    /// Prints the runtime-error report on standard output and ends the program
    /// with exit status `code`.
    [[noreturn]] virtual void runtimeError(int code, ErrorLocation where) = 0;

protected:
    ~ProgramEnd() = default;
};

/// The report as printed: "Runtime error 002 at 0001:0010." followed by CR LF.
std::string runtimeErrorReport(int code, ErrorLocation where);
