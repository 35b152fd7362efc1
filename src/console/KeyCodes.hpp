#pragma once

#include <cstdint>

/// A key as the PC keyboard reports it: a character byte, or 0 and a scan code
/// for a key without a character. A character that code page 437 has no byte
/// for comes as 0 and ScanOtherCharacter, the character itself in `character`.
struct ConsoleKey {
    std::uint8_t code;
    std::uint8_t scan = 0;
    char32_t character = 0;

    bool operator==(const ConsoleKey&) const = default;
};

inline constexpr std::uint8_t KeyExtended = 0;
inline constexpr std::uint8_t KeyBackspace = 8;
inline constexpr std::uint8_t KeyEnter = 13;
inline constexpr std::uint8_t KeyEsc = 27;
inline constexpr std::uint8_t KeyDigit0 = '0';
inline constexpr std::uint8_t KeyDigit9 = '9';
inline constexpr std::uint8_t KeyQuit = 'q';

inline constexpr std::uint8_t ScanCtrlAt = 3;
inline constexpr std::uint8_t ScanShiftTab = 15;
inline constexpr std::uint8_t ScanF1 = 59;
inline constexpr std::uint8_t ScanF10 = 68;
inline constexpr std::uint8_t ScanHome = 71;
inline constexpr std::uint8_t ScanUp = 72;
inline constexpr std::uint8_t ScanPgUp = 73;
inline constexpr std::uint8_t ScanLeft = 75;
inline constexpr std::uint8_t ScanKeypadCentre = 76;
inline constexpr std::uint8_t ScanRight = 77;
inline constexpr std::uint8_t ScanEnd = 79;
inline constexpr std::uint8_t ScanDown = 80;
inline constexpr std::uint8_t ScanPgDn = 81;
inline constexpr std::uint8_t ScanInsert = 82;
inline constexpr std::uint8_t ScanDelete = 83;
inline constexpr std::uint8_t ScanF11 = 133;
inline constexpr std::uint8_t ScanF12 = 134;

// Not keys of the PC's keyboard, given with 0 as keys are, which the PC
// program ignores as it ignores every other key without a character.
inline constexpr std::uint8_t ScanOtherCharacter = 0xFE;  // a character outside code page 437
inline constexpr std::uint8_t ScanResize = 0xFF;          // the window changed its size
