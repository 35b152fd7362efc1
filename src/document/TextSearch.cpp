/*
 * Finds the next or previous stored line of a NamedDocument that holds a pattern. SearchPattern
 * folds case where the typed text has no capital and picks an anchor, the rarest character at a
 * fixed byte offset in any match. With an anchor, Search reads the raw text in 1 MiB pieces, finds
 * anchor bytes with memchr or memrchr, maps each back to the stored line a match would start in,
 * and reads and matches only that line before skipping past it; without one, every stored line is
 * read. `goOn` hears of progress and can stop the search.
 */
#include "document/TextSearch.hpp"

#include "codepage/CaseFold.hpp"
#include "codepage/Cp437.hpp"
#include "codepage/Utf8.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// How common a byte is in text, for choosing the rarest as the anchor: a
// blank, then the letters as common in English, then digits and the rest.
int commonness(char32_t character) {
    // Lower is rarer, and the lowest wins: 'z' scores 40, 'c' 54, 'e' 65, a blank 100, a digit 30,
    // other ASCII 20 and any character beyond ASCII 5.
    static constexpr std::string_view letters = "zqxjkvbpygfwmucldrhsnioate";
    if (character == U' ') return 100;
    if (character < 0x80 && std::isalpha(static_cast<int>(character))) {
        return 40 + static_cast<int>(letters.find(static_cast<char>(foldCase(character))));
    }
    if (character >= U'0' && character <= U'9') return 30;
    return character < 0x80 ? 20 : 5;
}

struct Decoded {
    char32_t character;
    std::uint64_t byte;
};

// The line's characters, each with the byte it starts at; an invalid UTF-8
// byte is a character of its own that matches nothing typed.
void decode(std::string_view line, bool utf8, bool fold, std::vector<Decoded>& out) {
    out.clear();
    for (std::size_t at = 0; at < line.size();) {
        char32_t character;
        std::size_t length = 1;
        if (utf8) {
            Utf8Character next = decodeUtf8(line.substr(at));
            character = next.valid ? next.character : 0xFFFD;
            length = next.length;
        } else {
            character = cp437ToUnicode(static_cast<std::uint8_t>(line[at]));
        }
        // The line is folded just as the pattern was, so folded characters meet folded characters,
        // while `byte` keeps each character's offset in the line's own bytes for the spans
        // reported.
        out.push_back({fold ? foldCase(character) : character, at});
        at += length;
    }
}

std::size_t encodedLength(char32_t character, bool utf8) {
    char bytes[4];
    return utf8 ? encodeUtf8(character, bytes) : 1;
}

}  // namespace

SearchPattern::SearchPattern(std::u32string text, bool utf8) : original(std::move(text)), utf8(utf8) {
    // Case is ignored only when the pattern holds no capital: "cat" then finds "Cat", while "Cat"
    // finds only itself.
    ignoreCase = std::none_of(original.begin(), original.end(), isCapital);
    characters = original;
    if (ignoreCase) std::transform(characters.begin(), characters.end(), characters.begin(), foldCase);
    chooseAnchor();
}

// The rarest character whose bytes every match holds at the same place: one
// in ASCII, or (where case counts) any, after characters of fixed length.
void SearchPattern::chooseAnchor() {
    std::size_t offset = 0;
    // Every commonness is under 1000, so the first character that qualifies is always taken, and
    // the strict less-than keeps the earliest among equals. For "the cat" with case ignored, 't'
    // 64, 'h' 58, 'e' 65 and the blank 100 give way to 'c' at 54, so the anchor is 'c' or 'C' at
    // byte offset 4.
    int best = 1000;
    for (char32_t c : characters) {
        bool ascii = c < 0x80;
        if ((ascii || !ignoreCase) && commonness(c) < best) {
            std::optional<std::uint8_t> cp437 = unicodeToCp437(c);
            char bytes[4];
            if (!utf8 && !cp437) return;  // No byte of code page 437 shows it: nothing matches.
            if (utf8) encodeUtf8(c, bytes);
            best = commonness(c);
            anchorOffset = offset;
            // Only the first byte of the character's encoding is searched for; the anchor only
            // narrows where to look, and the whole line is still matched.
            anchor[0] = utf8 ? bytes[0] : static_cast<char>(*cp437);
            anchorForms = 1;
            if (ignoreCase && ascii && std::isalpha(static_cast<int>(c))) {
                anchor[1] = static_cast<char>(std::toupper(static_cast<int>(c)));
                anchorForms = 2;
            }
        }
        offset += encodedLength(c, utf8);
    }
}

void SearchPattern::matchesIn(std::string_view line,
                              std::vector<std::pair<std::uint64_t, std::uint64_t>>& found) const {
    found.clear();
    if (characters.empty()) return;
    thread_local std::vector<Decoded> decoded;
    decode(line, utf8, ignoreCase, decoded);
    std::size_t size = characters.size();
    // Matches do not overlap: after one, the scan goes on past its end, so "aa" in "aaaa" is found
    // at characters 0 and 2, not at 1.
    for (std::size_t at = 0; at + size <= decoded.size();) {
        bool same = true;
        for (std::size_t i = 0; i < size && same; ++i) same = decoded[at + i].character == characters[i];
        if (!same) {
            ++at;
            continue;
        }
        std::uint64_t end = at + size < decoded.size() ? decoded[at + size].byte : line.size();
        found.emplace_back(decoded[at].byte, end);
        at += size;
    }
}

bool SearchPattern::matches(std::string_view line) const {
    // The scratch vectors are thread_local and reused, so matching line after line does not
    // allocate anew each time.
    thread_local std::vector<std::pair<std::uint64_t, std::uint64_t>> found;
    matchesIn(line, found);
    return !found.empty();
}

namespace {

constexpr std::size_t Piece = 1024 * 1024;

// The longest line a search reads whole, to match in it: a line longer than
// this is searched in its first 64 MiB.
constexpr std::size_t LongestSearchedLine = 64 * 1024 * 1024;

std::array<char, Piece>& searchBuffer() {
    static std::array<char, Piece> buffer;
    return buffer;
}

// Looks line by line, for a pattern with no anchor: every stored line.
class Search {
public:
    Search(NamedDocument& document, const SearchPattern& pattern, const std::function<bool(std::uint64_t)>& goOn,
           std::optional<FileFailure>& failure)
        : document(document), pattern(pattern), goOn(goOn), failure(failure) {}

    std::optional<std::int64_t> forward(std::int64_t from) {
        return pattern.hasAnchor() ? forwardByAnchor(from) : lineByLine(from, document.lines().knownLines() + 1, 1);
    }
    std::optional<std::int64_t> back(std::int64_t before) {
        return pattern.hasAnchor() ? backByAnchor(before) : lineByLine(before - 1, 0, -1);
    }

private:
    bool lineMatches(std::int64_t line) {
        LineStyle style;
        // A line is read whole: a match may stand anywhere in it.
        return document.lineBytes(line, LongestSearchedLine, text, style) && pattern.matches(text);
    }

    std::optional<std::int64_t> lineByLine(std::int64_t first, std::int64_t stop, int step) {
        std::uint64_t looked = 0;
        for (std::int64_t line = first; line != stop; line += step) {
            if (lineMatches(line)) return line;
            // Progress counts each line's bytes plus one for its break; `goOn` is asked only at
            // line numbers divisible by 1024, so a stop is seen within 1024 lines.
            looked += text.size() + 1;
            if (line % 1024 == 0 && !goOn(looked)) return std::nullopt;
        }
        return std::nullopt;
    }

    // What a byte of an anchor tells: the stored line a match through it
    // would stand in, whether that line matches, and the bytes now looked
    // at: that line, or, where the byte lies in a hidden line after it, the
    // bytes from that line's end to the byte.
    struct Candidate {
        std::optional<std::int64_t> match;
        std::uint64_t lookedFrom;
        std::uint64_t lookedTo;
    };

    Candidate candidate(std::uint64_t anchorByte) {
        Candidate looked{std::nullopt, anchorByte, anchorByte + 1};
        // A match would start `anchorAt` bytes before its anchor, so an anchor nearer than that to
        // the document's start can belong to none.
        if (anchorByte < pattern.anchorAt()) return looked;
        std::optional<std::int64_t> line = document.lines().lineAt(anchorByte - pattern.anchorAt());
        LineStyle style;
        if (!line || !document.lineBytes(*line, LongestSearchedLine, text, style)) return looked;
        std::uint64_t start = document.lines().locate(*line)->offset;
        std::uint64_t end = start + text.size();
        // lineBytes stops at the line's break, so an anchor at or past `end` lies beyond the
        // stored line's text; only the bytes from its end up to the anchor count as looked at.
        if (anchorByte >= end) return {std::nullopt, end, anchorByte + 1};  // In a hidden line.
        // The whole line and one byte for its break count as looked at, matched or not, so no
        // other anchor in it is tried again.
        return {pattern.matches(text) ? line : std::nullopt, start, end + 1};
    }

    // The first place from `from` where a form of the anchor stands in `bytes`.
    std::size_t nextAnchor(std::string_view bytes, std::size_t from) const {
        std::size_t best = bytes.size();
        for (int form = 0; form < pattern.anchorCount(); ++form) {
            const void* at = std::memchr(bytes.data() + from, pattern.anchorBytes()[form], bytes.size() - from);
            if (at) best = std::min(best, static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data()));
        }
        return best;
    }

    std::size_t lastAnchor(std::string_view bytes) const {
        std::size_t best = std::string_view::npos;
        for (int form = 0; form < pattern.anchorCount(); ++form) {
            const void* at = memrchr(bytes.data(), pattern.anchorBytes()[form], bytes.size());
            std::size_t found = at ? static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data()) : 0;
            if (at && (best == std::string_view::npos || found > best)) best = found;
        }
        return best;
    }

    std::optional<std::int64_t> forwardByAnchor(std::int64_t from) {
        std::optional<LineLocation> start = document.lines().locate(from);
        if (!start) return std::nullopt;
        // The scan starts `anchorAt` bytes into the first line, since an anchor earlier than that
        // could only belong to a match starting in an earlier line.
        std::uint64_t offset = start->offset + pattern.anchorAt();
        std::uint64_t end = document.textEnd();
        std::array<char, Piece>& buffer = searchBuffer();
        while (offset < end) {
            ReadResult result =
                document.readText(offset, std::span(buffer).first(std::min<std::uint64_t>(Piece, end - offset)));
            if (result.failure || result.count == 0) {
                failure = result.failure;
                return std::nullopt;
            }
            std::string_view bytes(buffer.data(), result.count);
            std::uint64_t resume = offset + result.count;
            for (std::size_t at = nextAnchor(bytes, 0); at < bytes.size(); at = nextAnchor(bytes, at)) {
                Candidate looked = candidate(offset + at);
                if (looked.match) return looked.match;
                // Where the line looked at runs past this piece, the next read starts at
                // `lookedTo`, so the rest of a long line is skipped rather than read again.
                if (looked.lookedTo - offset >= bytes.size()) {
                    resume = looked.lookedTo;
                    break;
                }
                at = static_cast<std::size_t>(looked.lookedTo - offset);
            }
            offset = resume;
            if (!goOn(offset)) return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<std::int64_t> backByAnchor(std::int64_t before) {
        if (before <= 1) return std::nullopt;
        std::optional<LineLocation> limit = document.lines().locate(before);
        // A line that cannot be located leaves the search to begin from the end of the known text.
        std::uint64_t end = limit ? limit->offset : document.textEnd();
        std::array<char, Piece>& buffer = searchBuffer();
        std::uint64_t looked = 0;
        while (end > 0) {
            std::uint64_t begin = end > Piece ? end - Piece : 0;
            ReadResult result = document.readText(begin, std::span(buffer).first(end - begin));
            if (result.failure) {
                failure = result.failure;
                return std::nullopt;
            }
            std::string_view bytes(buffer.data(), result.count);
            std::uint64_t resume = begin;
            // Anchors are taken from the back; after each, the view is cut to end before the line
            // just looked at, so the other anchors in that line are skipped.
            for (std::size_t at = lastAnchor(bytes); at != std::string_view::npos; at = lastAnchor(bytes)) {
                Candidate looked = candidate(begin + at);
                if (looked.match && *looked.match < before) return looked.match;
                // Where the line looked at begins at or before this piece's start, the next piece
                // ends at that line's start.
                if (looked.lookedFrom <= begin) {
                    resume = looked.lookedFrom;
                    break;
                }
                bytes = bytes.substr(0, looked.lookedFrom - begin);
            }
            // When nothing moved `resume`, the next piece ends where this one began, so the pieces
            // tile backward without overlap.
            end = resume < end ? resume : begin;
            looked += Piece;
            if (!goOn(looked)) return std::nullopt;
        }
        return std::nullopt;
    }

    NamedDocument& document;
    const SearchPattern& pattern;
    const std::function<bool(std::uint64_t)>& goOn;
    std::optional<FileFailure>& failure;
    std::string text;
};

}  // namespace

std::optional<std::int64_t> findLine(NamedDocument& document, const SearchPattern& pattern, std::int64_t from,
                                     bool forward, const std::function<bool(std::uint64_t)>& goOn,
                                     std::optional<FileFailure>& failure) {
    failure.reset();
    if (pattern.empty()) return std::nullopt;
    Search search(document, pattern, goOn, failure);
    if (forward)
        return from <= document.lines().knownLines() ? search.forward(std::max<std::int64_t>(from, 1)) : std::nullopt;
    // A backward search from beyond the known lines starts with the last known line.
    return search.back(std::min(from, document.lines().knownLines() + 1));
}
