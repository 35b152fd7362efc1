/*
 * Holds the table of markers and the step that settles the fate of a line that is empty or begins
 * with "~". findMarker compares a whole line with each marker's text, in table order.
 * takeMarkerOrEmpty is reached from MarkerRules::take only when its quick path cannot decide, and
 * it updates the current and saved styles.
 */
#include "document/Markers.hpp"

namespace {

// clang-format off
constexpr Marker markerTable[] = {
    {"~MARK~",       MarkerAction::Mark,   0},
    {"~CHARTBEGIN~", MarkerAction::Begin,  StyleChart},
    {"~CHARTEND~",   MarkerAction::End,    0},
    {"~DESBEGIN~",   MarkerAction::Begin,  StyleDes},
    {"~DESEND~",     MarkerAction::End,    0},
    {"~DISBEGIN~",   MarkerAction::Begin,  StyleDis},
    {"~DISEND~",     MarkerAction::End,    0},
    {"~F1~",         MarkerAction::Colour, 1},
    {"~F2~",         MarkerAction::Colour, 2},
    {"~F3~",         MarkerAction::Colour, 3},
    {"~F4~",         MarkerAction::Colour, 4},
    {"~F5~",         MarkerAction::Colour, 5},
    {"~F6~",         MarkerAction::Colour, 6},
    {"~F7~",         MarkerAction::Colour, 7},
    {"~F8~",         MarkerAction::Colour, 8},
    {"~F9~",         MarkerAction::Colour, 9},
    {"~F10~",        MarkerAction::Colour, 10},
    {"~F11~",        MarkerAction::Colour, 11},
    {"~F12~",        MarkerAction::Colour, 12},
    {"~F13~",        MarkerAction::Colour, 13},
    {"~F14~",        MarkerAction::Colour, 14},
    {"~F15~",        MarkerAction::Colour, 15},
    {"~ONE~",        MarkerAction::Colour, StyleOne},
};
// clang-format on

}  // namespace

std::span<const Marker> markers() { return markerTable; }

const Marker* findMarker(std::string_view line) {
    for (const Marker& marker : markerTable) {
        if (line == marker.text) return &marker;
    }
    return nullptr;
}

MarkerRules::Outcome MarkerRules::takeMarkerOrEmpty(std::string_view line, std::uint64_t length) {
    // An empty line after a marker line is hidden, and afterMarker stays set, so a whole run of
    // empty lines is skipped.
    if (length == 0 && afterMarker) return {LineFate::SkippedEmpty};
    if (!isMarkerLine(line)) {
        afterMarker = false;
        return {LineFate::Stored};
    }
    afterMarker = true;
    // When the length is larger than the bytes given, only a prefix was read, so no marker can
    // match. For example, a 20-byte line starting "~MARK~" arrives as 16 bytes and is hidden as an
    // unknown marker.
    const Marker* marker = length == line.size() ? findMarker(line) : nullptr;
    if (!marker) return {LineFate::UnknownMarker};
    switch (marker->action) {
    // A mark changes no style; the marker returned in the outcome tells the reader to set it.
    case MarkerAction::Mark: break;
    case MarkerAction::Begin:
        savedStyle = currentStyle;
        currentStyle = marker->style;
        break;
    case MarkerAction::End: currentStyle = savedStyle; break;
    case MarkerAction::Colour: currentStyle = marker->style; break;
    }
    return {LineFate::Marker, marker};
}
