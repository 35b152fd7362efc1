#pragma once

#include "console/TerminalDescription.hpp"

#include <optional>
#include <string>

/// The description of terminal type `type` from the terminfo database, or,
/// when terminfo cannot drive it, why not in `problem` (one line for the user).
/// Loads the database once and writes nothing to any terminal.
std::optional<TerminalDescription> readTerminfo(const char* type, std::string& problem);

/// `text` without terminfo's padding marks ("$<5>" and the like): Velor
/// talks to terminal emulators, which never need the delays.
std::string withoutPadding(std::string text);
