#pragma once

#include "terminal/TerminalDescription.hpp"

#include <optional>
#include <string>
#include <string_view>

/// The description of terminal type `type` from the terminfo database, or,
/// when terminfo cannot drive it, why not in `problem` (one line for the user).
/// Reads the type's compiled entry once and writes nothing to any terminal.
std::optional<TerminalDescription> readTerminfo(const char* type, std::string& problem);

/// `pattern`, a terminfo sequence with parameters, filled with `first` and
/// `second` as terminfo(5) describes; nothing for a pattern that needs a
/// string parameter, which none of the sequences Velor sends takes.
std::optional<std::string> fillPattern(std::string_view pattern, int first, int second);

/// `text` without terminfo's padding marks ("$<5>" and the like): Velor
/// talks to terminal emulators, which never need the delays.
std::string withoutPadding(std::string text);
