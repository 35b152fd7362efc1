#pragma once

/// `character` in small letters, for comparing text without regard to case:
/// the Latin letters (ASCII, Latin-1 and Latin Extended-A), Greek and
/// Cyrillic. Every other character is its own.
char32_t foldCase(char32_t character);

/// Whether `character` is a capital letter that `foldCase` changes.
inline bool isCapital(char32_t character) { return foldCase(character) != character; }
