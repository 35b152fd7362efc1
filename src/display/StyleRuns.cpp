/*
 * Gives each line style its colour runs in column order, each reaching up to its last position,
 * with count saying how many are used.
 */
#include "display/StyleRuns.hpp"

#include "console/Colours.hpp"

[[gnu::hot]] StyleRuns styleRuns(LineStyle style, char32_t first, std::int64_t split) {
    switch (style) {
    case StyleChart:
        if (first == U'^' || first == U'_') return {{{{ToTheEnd, Magenta}}}, 1};
        return {{{{34, Red}, {47, Blue}, {52, Yellow}, {65, Green}, {ToTheEnd, Blue}}}, 5};
    case StyleDes: return {{{{15, Red}, {ToTheEnd, LightBlue}}}, 2};
    case StyleDis: return {{{{44, Green}, {ToTheEnd, Red}}}, 2};
    case StyleOne: return {{{{split, White}, {ToTheEnd, DarkGrey}}}, 2};
    // Plain styles draw the whole line in the style's own value.
    default: return {{{{ToTheEnd, style}}}, 1};
    }
}
