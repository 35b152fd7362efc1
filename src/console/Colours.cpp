#include "console/Colours.hpp"

#include <array>

namespace {
constexpr std::array<int, 8> ansiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int Bright = 8;
}  // namespace

// PC 12 (light red): 12 % 8 is 4, which maps to ANSI 1, plus 8 gives 9.
int ansiColour(int pcColour) { return ansiOfPc[pcColour % 8] + (pcColour >= Bright ? Bright : 0); }
