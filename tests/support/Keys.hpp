#pragma once

#include "console/KeyCodes.hpp"

/// The PC keys as the console hands them over, by name, for scripting keys.
namespace keys {

inline constexpr ConsoleKey Up{KeyExtended, ScanUp};
inline constexpr ConsoleKey Down{KeyExtended, ScanDown};
inline constexpr ConsoleKey PgUp{KeyExtended, ScanPgUp};
inline constexpr ConsoleKey PgDn{KeyExtended, ScanPgDn};
inline constexpr ConsoleKey Home{KeyExtended, ScanHome};
inline constexpr ConsoleKey End{KeyExtended, ScanEnd};
inline constexpr ConsoleKey Left{KeyExtended, ScanLeft};
inline constexpr ConsoleKey Right{KeyExtended, ScanRight};
inline constexpr ConsoleKey Esc{KeyEsc};

constexpr ConsoleKey character(char c) { return ConsoleKey{static_cast<std::uint8_t>(c)}; }

}  // namespace keys
