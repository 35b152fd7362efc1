#pragma once

// Searching a named document for plain text, in its own characters: a
// pattern typed in UTF-8 finds the same letters in a document of code page
// 437 as in one of UTF-8. A pattern with no capital ignores case; one with a
// capital counts it. Only the text the view shows is searched: marker lines
// are not.

#include "document/NamedDocument.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SearchPattern {
public:
    /// `text` to find in a document whose bytes are UTF-8 where `utf8`,
    /// code page 437 elsewhere.
    SearchPattern(std::u32string text, bool utf8);

    bool empty() const { return characters.empty(); }
    const std::u32string& text() const { return original; }

    /// The matches in `line`, the bytes of a stored line, each as the byte
    /// where it starts and the byte after it ends, left to right, none
    /// overlapping.
    void matchesIn(std::string_view line, std::vector<std::pair<std::uint64_t, std::uint64_t>>& found) const;
    bool matches(std::string_view line) const;

    /// A byte every match holds at the same place, in every case it may take,
    /// for a quick look at a lot of text: `anchorBytes` holds its forms (one
    /// or two), `anchorAt` how far into a match it stands. None where no such
    /// byte exists: then every line is looked at.
    bool hasAnchor() const { return anchorForms > 0; }
    std::size_t anchorAt() const { return anchorOffset; }
    const char* anchorBytes() const { return anchor; }
    int anchorCount() const { return anchorForms; }

private:
    void chooseAnchor();

    std::u32string original;
    std::u32string characters;  // folded where case is ignored
    bool utf8;
    bool ignoreCase;
    char anchor[2] = {0, 0};
    int anchorForms = 0;
    std::size_t anchorOffset = 0;
};

/// Looks for the first stored line from `from` on (forward) or the last one
/// before `from` (back) that `pattern` matches; its number, if one does. The
/// lines must all be known. `goOn` is asked between pieces of the search
/// with the bytes looked at so far, and can stop it. A failed read is told
/// in `failure`.
std::optional<std::int64_t> findLine(NamedDocument& document, const SearchPattern& pattern, std::int64_t from,
                                     bool forward, const std::function<bool(std::uint64_t)>& goOn,
                                     std::optional<FileFailure>& failure);
