#pragma once

// The document in fixed tables, filled once at start-up and only read afterwards.
//
// Slots count from 1, as screen rows do: slot i holds the i-th stored line, and
// index 0 of `lines` and `styles` is never used. Of the 500 slots at most 499
// hold lines, so the slot `endIndex` just after the last line always exists and
// is always empty; the last page shows it as its empty last row.

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int LineCapacity = 80;
inline constexpr int SlotCount = 500;
inline constexpr int MarkCapacity = 9;

/// The text of one line: at most 80 bytes of the file, unchanged.
struct LineText {
    std::uint8_t length = 0;
    std::array<char, LineCapacity> bytes{};

    std::string_view view() const { return {bytes.data(), length}; }
};

/// How a line is drawn: 0 to 15 is a plain colour, 16 to 19 a section style.
using LineStyle = std::uint8_t;
inline constexpr LineStyle StyleChart = 16;
inline constexpr LineStyle StyleDes = 17;
inline constexpr LineStyle StyleOne = 18;
inline constexpr LineStyle StyleDis = 19;

struct Document {
    std::array<LineText, SlotCount + 1> lines{};
    std::array<LineStyle, SlotCount + 1> styles{};
    /// marks[0] is the top of the document; marks[1..markCount] are slots.
    std::array<std::int16_t, MarkCapacity + 1> marks{};
    std::int16_t markCount = 0;
    /// The slot after the last stored line: the number of stored lines plus 1.
    std::int16_t endIndex = 1;
};

/// The program's one document, filled once and only read afterwards. It
/// lives outside the stack, and its memory is taken only as far as a
/// document fills it.
Document& programDocument();
