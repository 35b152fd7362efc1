#pragma once

// The PC program's document in fixed tables, filled once at start-up and only
// read afterwards.
//
// Slots count from 1, as screen rows do: slot i holds the i-th stored line, and
// index 0 of `lines` and `styles` is never used. Of the slots all but the last
// may hold lines, so the slot `endIndex` just after the last line always exists
// and is always empty; the last page shows it as its empty last row.

#include <array>
#include <cstdint>
#include <string_view>

/// The text of one line: at most 80 bytes of the file, unchanged.
struct LineText {
    static constexpr int Capacity = 80;

    std::uint8_t length = 0;
    std::array<char, Capacity> bytes{};

    std::string_view view() const { return {bytes.data(), length}; }
};

/// How a line is drawn: 0 to 15 is a plain colour, 16 to 19 a section style.
using LineStyle = std::uint8_t;
inline constexpr LineStyle StyleChart = 16;
inline constexpr LineStyle StyleDes = 17;
inline constexpr LineStyle StyleOne = 18;
inline constexpr LineStyle StyleDis = 19;

/// The marks the digit keys 1 to 9 reach.
inline constexpr int MarkCapacity = 9;

/// A document of `Slots` slots whose slot numbers, marks and counts are of
/// type `IndexType`: its arithmetic is done in that type.
template <typename IndexType, int Slots>
struct FixedDocument {
    using Index = IndexType;
    static constexpr int SlotCount = Slots;
    /// The lines it holds: the last slot stays empty.
    static constexpr int LineCount = Slots - 1;

    std::array<LineText, Slots + 1> lines{};
    std::array<LineStyle, Slots + 1> styles{};
    /// marks[0] is the top of the document; marks[1..markCount] are slots.
    std::array<Index, MarkCapacity + 1> marks{};
    Index markCount = 0;
    /// The slot after the last stored line: the number of stored lines plus 1.
    Index endIndex = 1;
};

/// The PC program's document: 500 slots, so 499 lines, in 16-bit arithmetic.
using Document = FixedDocument<std::int16_t, 500>;

/// The program's one document, filled once and only read afterwards. It
/// lives outside the stack, and its memory is taken only by a program that
/// asks for it.
Document& programDocument();
