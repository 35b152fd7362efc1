#pragma once

// The runs each style draws a line in, from its first position to its last:
// the one place that says where a chart's columns, a description's and a
// distribution's change colour. The PC's page counts the positions in
// characters of the line; the Linux view in display columns.

#include "document/Document.hpp"

#include <array>
#include <cstdint>
#include <limits>

/// A run reaches up to position `last` (from 1), in `colour`: a PC colour,
/// or for a plain style the style's own value, which 16 and more make blink.
struct StyleRun {
    std::int64_t last;
    int colour;
};

inline constexpr std::int64_t ToTheEnd = std::numeric_limits<std::int64_t>::max();

struct StyleRuns {
    std::array<StyleRun, 5> runs;
    int count;
};

/// The runs of a line in `style` whose first character is `first` (a chart
/// line that begins with "^" or "_" is a heading, one magenta run) and, for
/// the ~ONE~ style, whose first "." or "," stands at `split` (0 where it has
/// none: then the whole line is dark grey).
StyleRuns styleRuns(LineStyle style, char32_t first, std::int64_t split);
