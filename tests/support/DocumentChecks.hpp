#pragma once

#include "document/ByteSource.hpp"
#include "document/Document.hpp"
#include "document/loadDocument.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

/// Bytes from a string, handed out at most `chunk` at a time.
class StringSource final : public ByteSource {
public:
    explicit StringSource(std::string_view bytes, std::size_t chunk = SIZE_MAX) : bytes(bytes), chunk(chunk) {}
    ReadResult read(std::span<char> buffer) override;

private:
    std::string_view bytes;
    std::size_t chunk;
};

/// A document file of "~F7~" and the lines "line 1" to "line <count>", with
/// "~MARK~" before each line whose number is in `markedLines`.
std::string numberedDocument(int count, std::initializer_list<int> markedLines = {});

/// The stored lines as "style|text", slot 1 first.
std::vector<std::string> storedLines(const Document& document);

/// marks[1] to marks[markCount].
std::vector<int> recordedMarks(const Document& document);

/// What is wrong with a loaded document, or "" when every invariant holds:
/// endIndex 1 to 500, lines of at most 80 bytes without their line break
/// (CR, or LF in the Unix reading) or 26, empty slots from endIndex on, marks
/// rising within 1 to endIndex, styles 0 to 19.
std::string invariantProblem(const Document& document, const Reading& reading = {});
