#pragma once

#include "document/ByteSource.hpp"
#include "document/Document.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

/// The name of the document when none is given.
inline constexpr const char* DefaultDocumentName = "zun1995.dat";

/// Where the document comes from.
struct DocumentSource {
    enum class Kind {
        DefaultFile,    // zun1995.dat in the current directory, any letter case
        NamedFile,      // `path`, exactly
        StandardInput,  // "-"
    };
    Kind kind = Kind::DefaultFile;
    const char* path = DefaultDocumentName;
};

/// How the bytes of a document are read. The PC's reading: a CR, or CR LF,
/// ends a line, and each byte is a character of code page 437. In either
/// Linux reading, the lines before the first marker are light grey, not black.
struct Reading {
    /// An LF ends a line (a document without any CR, written on Linux).
    bool unixLineEnds = false;
    /// The bytes are UTF-8, turned into code page 437 before anything else;
    /// what the code page lacks becomes "?".
    bool utf8 = false;

    bool operator==(const Reading&) const = default;
};

/// What happens to each line of the text as the loader reads it, for the
/// people who write documents. The viewer loads without one.
class LoadObserver {
public:
    enum class Fate {
        Stored,         // in slot `slot`, in style `styleAfter`
        Marker,         // a marker line that did its work
        UnknownMarker,  // begins with "~" but is no marker: hidden, no effect
        SkippedEmpty,   // empty, right after a marker line
        NotRead,        // after the 499th stored line: never read by the viewer
    };
    struct LineEvent {
        int fileLine;  // from 1, every line of the file counted
        int length;    // in characters, before the cut at 80
        const LineText& text;
        Fate fate;
        int slot;
        LineStyle styleBefore, styleAfter;
        LineStyle savedBefore, savedAfter;  // the style the end markers bring back
        int markCount;                      // after the line, the tenth and later marks counted
    };
    virtual void line(const LineEvent& event) = 0;
    /// The text ended at a Ctrl-Z on `fileLine`, with `bytesAfter` bytes of the
    /// file after it.
    virtual void endedAtCtrlZ(int fileLine, std::size_t bytesAfter) = 0;

protected:
    ~LoadObserver() = default;
};

/// The marker lines the loader knows, in the order it compares a line with them.
const std::vector<std::string_view>& markerTexts();

/// Fills `document` (in its empty start state) from `source` in one forward
/// pass, in `reading`. With an `observer`, every line of the text is read
/// and told, and after a Ctrl-Z the rest of the file counted. Returns the
/// failed read, if one failed; loading stops there.
std::optional<FileFailure> readDocument(ByteSource& source, Document& document, Reading reading = {},
                                        LoadObserver* observer = nullptr);

/// Opens the document, reads it into `document` and closes it, and tells in
/// `used` the reading it chose: the PC's, but for a document without any CR
/// (Unix line ends) and a document in valid UTF-8 that holds characters
/// beyond ASCII where the viewer shows them. Returns the first file
/// operation that failed, if one did; loading stops there. `stopRequested`,
/// when given, can cut the opening and reading short (a failure marked
/// `stopped`).
std::optional<FileFailure> loadDocument(const DocumentSource& source, Document& document, Reading& used,
                                        bool (*stopRequested)() = nullptr, LoadObserver* observer = nullptr);
