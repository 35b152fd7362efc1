#pragma once

// A terminal's compiled terminfo description, read straight from the
// database: Velor needs a few dozen of its capabilities, once, and reading
// them itself spares every start the loading of a library and its memory.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A compiled entry as term(5) lays it out: flags, numbers and strings,
/// each found by its place in terminfo's standard order (term.h's).
/// Capabilities past the standard ones (the extended part) are not read.
class TerminfoEntry {
public:
    /// The entry in `bytes`; nothing where they are not one, or one that
    /// points outside itself.
    static std::optional<TerminfoEntry> parse(std::string bytes);

    bool flag(std::size_t index) const;
    /// -1 where absent or cancelled.
    int number(std::size_t index) const;
    /// Empty where absent or cancelled.
    std::string_view string(std::size_t index) const;

private:
    std::string bytes;
    std::size_t flagsAt = 0;
    std::size_t flagCount = 0;
    std::size_t numbersAt = 0;
    std::size_t numberCount = 0;
    std::size_t numberSize = 2;
    std::size_t stringsAt = 0;
    std::size_t stringCount = 0;
    std::size_t tableAt = 0;
    std::size_t tableSize = 0;
};

/// Where terminal type `type`'s entry is looked for, in order: $TERMINFO,
/// ~/.terminfo, each folder of $TERMINFO_DIRS (an empty one stands for the
/// system's), and the system's folders; in each, under the type's first
/// letter or its two hexadecimal digits.
std::vector<std::string> terminfoPlaces(const char* type);

/// The bytes of `type`'s entry, from the first place that has it. A type
/// that could name a path elsewhere ("/", ".." and the like) has none.
/// Without an entry, `error` is why the last place that might have held
/// it could not be read (0 where none had it).
std::optional<std::string> readTerminfoEntry(const char* type, int& error);
