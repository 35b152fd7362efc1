#pragma once

// A named document read front to back once, as the exports read it: each
// stored line handed over in pieces, so that a line of any length takes
// little memory, with its style, and the marks where they stand.

#include "document/PlainLines.hpp"
#include "document/LineReader.hpp"
#include "document/TextSource.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

class StoredLineReceiver {
public:
    /// Stored line `line` (from 1) begins, in `style`.
    virtual void lineBegins(std::int64_t line, LineStyle style) = 0;
    /// The next bytes of the line that began last. They stay where they are
    /// until `lineGoesOn` or `lineEnds`, which follow them while the bytes
    /// read last are still there.
    virtual void lineBytes(std::string_view piece) = 0;
    /// The bytes read so far end inside the line: what was given of it must
    /// be kept, if it is wanted, for the next bytes will be read over them.
    virtual void lineGoesOn() {}
    virtual void lineEnds() = 0;
    /// A mark, holding the number of the stored line that comes after it.
    virtual void mark(std::int64_t line) = 0;
    /// Where a line begins, the receiver may take many lines at once from
    /// the front of `bytes`, as they stand in the text: whole lines with
    /// their breaks (a CR's LF included, so a CR at the very end does not
    /// end a whole line), each beginning with neither "~" nor its break, all
    /// in `style`, the first numbered `first`. It tells how many it took and
    /// the bytes they took; those it does not take are told one by one.
    virtual PlainRun takePlainLines(std::string_view bytes, std::int64_t first, LineStyle style) {
        (void)bytes;
        (void)first;
        (void)style;
        return {};
    }

protected:
    ~StoredLineReceiver() = default;
};

/// Reads `text` from `start` (after a byte-order mark) to the end of its
/// text, in `reading`, telling `receiver` of each stored line and mark.
/// Returns the failed read, if one failed; reading stops there.
std::optional<FileFailure> readStoredLines(TextSource& text, const Reading& reading, std::uint64_t start,
                                           StoredLineReceiver& receiver);
