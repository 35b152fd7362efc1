#pragma once

#include "document/LineReader.hpp"

#include <array>
#include <cstdint>
#include <string_view>

/// What the first bytes of a document say of it, for the Linux view.
struct TextKind {
    /// How to read it: with Unix line ends where the bytes looked at hold no
    /// CR; as UTF-8 where they are valid UTF-8 and hold a character beyond
    /// ASCII or have Unix line ends. A later invalid byte shows as "?".
    Reading reading;
    /// It begins with a UTF-8 byte-order mark, which is no part of the text.
    bool byteOrderMark = false;
    /// Why it is no text document ("it holds a NUL byte", "it is compressed
    /// (gzip)"), or null for a text document.
    const char* notText = nullptr;
};

/// The bytes a byte-order mark takes.
inline constexpr std::size_t ByteOrderMarkLength = 3;

/// How much of a document decides whether it is text, and how to read it:
/// enough for any document written by hand to show its kind, and little
/// enough that a big document's first screen comes as soon as a small one's.
inline constexpr std::size_t TextCheckLength = 4 * 1024;
inline constexpr std::size_t ReadingCheckLength = 64 * 1024;

/// Looks at a document's first bytes, handed over in pieces.
class TextInspector {
public:
    /// The next bytes of the document.
    void look(std::string_view piece);
    /// Enough has been seen: 64 KiB, or the text's end at a Ctrl-Z.
    bool seenEnough() const { return seen >= ReadingCheckLength || utf8.endedAtCtrlZ(); }
    /// What the bytes seen say; `whole` when they are all the document has.
    TextKind kind(bool whole) const;

private:
    std::uint64_t seen = 0;
    std::array<char, TextCheckLength> head{};
    std::size_t headLength = 0;
    bool carriageReturn = false;
    Utf8Check utf8;
};

/// What `sample`, the first bytes of a document (the whole of it when
/// `whole`), says of it.
TextKind inspectText(std::string_view sample, bool whole);
