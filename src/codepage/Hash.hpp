#pragma once

// One hash for the few places that key things by their contents: the rows
// of a screen, a cluster's characters, a key's bytes. FNV-1a: short, and
// good enough where a collision costs only a longer look.

#include <cstdint>
#include <type_traits>

inline constexpr std::uint64_t HashStart = 14695981039346656037ull;

/// `hash` with `value` mixed in.
inline std::uint64_t hashMix(std::uint64_t hash, std::uint64_t value) { return (hash ^ value) * 1099511628211ull; }

/// A hash of the characters of `text` (bytes taken as unsigned).
template <typename Text>
std::uint64_t hashOfText(const Text& text) {
    std::uint64_t hash = HashStart;
    for (auto character : text) hash = hashMix(hash, static_cast<std::make_unsigned_t<decltype(character)>>(character));
    return hash;
}
