#pragma once

#include "document/ByteSource.hpp"
#include "document/Document.hpp"
#include "document/LineReader.hpp"
#include "document/Markers.hpp"

#include <cstdint>
#include <optional>
#include <string>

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

/// What happens to each line of the text as the loader reads it, for the
/// people who write documents. The viewer loads without one.
class LoadObserver {
public:
    struct LineEvent {
        std::int64_t fileLine;  // where it begins, as editors count lines
        std::uint64_t length;   // in bytes, before the cut at 80
        const LineText& text;   // as kept: its first 80 bytes
        LineFate fate;
        const Marker* marker;  // for LineFate::Marker
        int slot;              // the slot a stored line takes
        LineStyle styleBefore, styleAfter;
        LineStyle savedBefore, savedAfter;  // the style the end markers bring back
        int markCount;                      // after the line, the tenth and later marks counted
    };
    virtual void line(const LineEvent& event) = 0;
    /// The `count` lines from `fileLine` on, after the last slot is taken:
    /// never read by the PC program, and only counted.
    virtual void unreadLines(std::int64_t fileLine, std::int64_t count) = 0;
    /// The text ended at a Ctrl-Z on `fileLine`, with `bytesAfter` bytes of the
    /// file after it.
    virtual void endedAtCtrlZ(std::int64_t fileLine, std::uint64_t bytesAfter) = 0;
    /// How the document is read; told before its lines.
    virtual void readingChosen(const Reading& reading) { (void)reading; }
    /// The file begins with a UTF-8 byte-order mark, which the PC program
    /// reads as text; told before the first line. `utf8`: in the UTF-8 reading.
    virtual void byteOrderMark(bool utf8) { (void)utf8; }

protected:
    ~LoadObserver() = default;
};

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
/// `stopped`). `nameOpened`, when given, receives the name of the file
/// opened: another letter case of the default name, where that was found.
std::optional<FileFailure> loadDocument(const DocumentSource& source, Document& document, Reading& used,
                                        bool (*stopRequested)() = nullptr, LoadObserver* observer = nullptr,
                                        std::string* nameOpened = nullptr);
