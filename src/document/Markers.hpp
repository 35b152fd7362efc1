#pragma once

// Marker lines: a line that begins with "~" is never shown; if it equals one
// of the markers exactly, it changes the style of the lines after it or sets
// a mark. The three begin markers share one remembered style, so sections do
// not nest: an inner begin overwrites what the outer end would bring back.

#include "document/Document.hpp"

#include <cstdint>
#include <span>
#include <string_view>

enum class MarkerAction {
    Mark,    // the next mark is the slot the next stored line takes
    Begin,   // remember the style in force, then take `style`
    End,     // bring back the style remembered
    Colour,  // take `style`
};

struct Marker {
    std::string_view text;
    MarkerAction action;
    LineStyle style;
};

/// Every marker, in the order a line is compared with them.
std::span<const Marker> markers();

/// The marker whose text is `line` exactly (letter case and trailing blanks
/// count), or null.
const Marker* findMarker(std::string_view line);

inline bool isMarkerLine(std::string_view line) { return !line.empty() && line.front() == '~'; }

/// What becomes of a line of the text.
enum class LineFate {
    Stored,         // shown, in the style in force
    Marker,         // a marker line that did its work
    UnknownMarker,  // begins with "~" but is no marker: hidden, no effect
    SkippedEmpty,   // empty, right after a marker line: hidden
};

/// The styles in force as a document is read, line by line, and the rule
/// that skips the empty lines right after a marker line.
class MarkerRules {
public:
    /// `firstStyle`: the style of the lines before any marker, and what an end
    /// marker brings back before any begin marker.
    explicit MarkerRules(LineStyle firstStyle) : currentStyle(firstStyle), savedStyle(firstStyle) {}
    /// Going on where `current` is in force and the end markers bring back
    /// `saved`, after a stored line.
    MarkerRules(LineStyle current, LineStyle saved) : currentStyle(current), savedStyle(saved) {}

    struct Outcome {
        LineFate fate;
        const Marker* marker = nullptr;  // for LineFate::Marker
    };

    /// Takes the next line of the text (as read: `line` may be its beginning
    /// only, when `length`, its length in bytes, is longer).
    Outcome take(std::string_view line, std::uint64_t length) {
        // Most lines are text: a quick way past them.
        if (length > 0 && line.front() != '~') {
            afterMarker = false;
            return {LineFate::Stored};
        }
        return takeMarkerOrEmpty(line, length);
    }

    /// Lines of text were passed over, told of elsewhere: an empty line after
    /// them is stored.
    void passedText() { afterMarker = false; }

    LineStyle current() const { return currentStyle; }
    /// What the end markers bring back.
    LineStyle saved() const { return savedStyle; }

private:
    Outcome takeMarkerOrEmpty(std::string_view line, std::uint64_t length);

    LineStyle currentStyle;
    LineStyle savedStyle;
    /// The line before was a marker line, or an empty line skipped after one.
    bool afterMarker = false;
};
