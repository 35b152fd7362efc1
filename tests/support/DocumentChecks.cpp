/*
 * Test helpers for documents: a byte source that hands out input in chunks, a builder of numbered
 * documents with optional marks, snapshots of a Document's stored lines and marks, and a checker
 * that names the first broken invariant of a Document after a Reading, or returns "" when none is
 * broken.
 */
#include "support/DocumentChecks.hpp"

#include <algorithm>
#include <cstring>

ReadResult StringSource::read(std::span<char> buffer) {
    // Each read gives the smallest of chunk, the bytes left and the buffer size; with chunk 3, 5
    // bytes left and a 10-byte buffer, 3 bytes come back, and once the bytes are used up every
    // read returns 0.
    std::size_t count = std::min({chunk, bytes.size(), buffer.size()});
    std::memcpy(buffer.data(), bytes.data(), count);
    bytes.remove_prefix(count);
    return {count, std::nullopt};
}

std::string numberedDocument(int count, std::initializer_list<int> markedLines) {
    std::string text = "~F7~\r\n";
    for (int i = 1; i <= count; ++i) {
        // A line number listed twice still gets one "~MARK~" line, since find only tests presence.
        if (std::find(markedLines.begin(), markedLines.end(), i) != markedLines.end()) text += "~MARK~\r\n";
        text += "line " + std::to_string(i) + "\r\n";
    }
    return text;
}

std::vector<std::string> storedLines(const Document& document) {
    std::vector<std::string> lines;
    // Slot 0 is skipped; each entry reads "style|text".
    for (int slot = 1; slot < document.endIndex; ++slot) {
        lines.push_back(std::to_string(document.styles[slot]) + "|" + std::string(document.lines[slot].view()));
    }
    return lines;
}

std::vector<int> recordedMarks(const Document& document) {
    // marks[0] is the 0 sentinel that invariantProblem checks, so the recorded marks start at
    // index 1.
    return {document.marks.begin() + 1, document.marks.begin() + 1 + document.markCount};
}

std::string invariantProblem(const Document& document, const Reading& reading) {
    if (document.endIndex < 1 || document.endIndex > Document::SlotCount) return "endIndex out of range";
    if (document.markCount < 0 || document.markCount > MarkCapacity) return "markCount out of range";
    if (document.marks[0] != 0) return "mark 0 is not 0";
    for (int slot = 1; slot <= Document::SlotCount; ++slot) {
        const LineText& line = document.lines[slot];
        if (line.length > LineText::Capacity) return "line " + std::to_string(slot) + " too long";
        const char* breaks = reading.unixLineEnds ? "\n\x1a" : "\r\x1a";
        if (line.view().find_first_of(std::string_view(breaks, 2)) != std::string_view::npos)
            return "line break or 26 stored";
        if (document.styles[slot] > 19) return "style out of range";
        // Every slot from endIndex up to SlotCount must hold no text and style 0.
        if (slot >= document.endIndex && (line.length != 0 || document.styles[slot] != 0)) {
            return "slot " + std::to_string(slot) + " after the document is not empty";
        }
    }
    for (int mark = 1; mark <= document.markCount; ++mark) {
        if (document.marks[mark] < 1 || document.marks[mark] > document.endIndex) return "mark out of range";
        // Equal neighbouring marks pass; only a decrease fails.
        if (document.marks[mark] < document.marks[mark - 1]) return "marks decrease";
    }
    return "";
}
