/*
 * Judges from a document's opening bytes whether it is text and how to read it.
 * TextInspector::look takes the pieces in order, keeping the first 4 KiB for the byte-order mark
 * and signature tests, noting any CR before a Ctrl-Z, and passing bytes to the UTF-8 check; kind
 * then turns what was noted into a TextKind.
 */
#include "document/TextKind.hpp"

#include <algorithm>
#include <cstring>

namespace {

struct Magic {
    std::string_view bytes;
    const char* what;
};

// How the compressed files a reader may come across begin.
constexpr Magic compressed[] = {
    {"\x1f\x8b", "it is compressed (gzip)"},
    {std::string_view("\xfd"
                      "7zXZ\0",
                      6),
     "it is compressed (xz)"},
    {"\x28\xb5\x2f\xfd", "it is compressed (zstd)"},
};

// The compression signatures are tried before the NUL test, so a compressed file is named as
// compressed; a head matching none of these gives null.
const char* whyNotText(std::string_view head) {
    for (const Magic& magic : compressed) {
        if (head.starts_with(magic.bytes)) return magic.what;
    }
    if (head.size() >= 4 && head.starts_with("BZh") && head[3] >= '1' && head[3] <= '9') {
        return "it is compressed (bzip2)";
    }
    if (head.find('\0') != std::string_view::npos) return "it holds a NUL byte";
    return nullptr;
}

constexpr std::string_view ByteOrderMark = "\xef\xbb\xbf";

}  // namespace

void TextInspector::look(std::string_view piece) {
    std::size_t toHead = std::min(piece.size(), head.size() - headLength);
    std::memcpy(head.data() + headLength, piece.data(), toHead);
    headLength += toHead;
    std::uint64_t before = seen;
    seen += piece.size();
    // The byte-order mark is no part of the text, and the text ends at a Ctrl-Z.
    bool byteOrderMark = headLength >= ByteOrderMarkLength && std::string_view(head.data(), 3) == ByteOrderMark;
    // The mark is cut only from the piece holding it: a first piece of 100 bytes starting with it
    // has `before` 0 and loses 3 bytes; a later piece has `before` 100 and loses none.
    if (byteOrderMark && before < ByteOrderMarkLength) {
        piece.remove_prefix(std::min<std::size_t>(piece.size(), ByteOrderMarkLength - before));
    }
    if (utf8.endedAtCtrlZ()) return;
    std::string_view text = piece.substr(0, piece.find(EndOfText));
    carriageReturn = carriageReturn || text.find('\r') != std::string_view::npos;
    utf8.check(piece);
}

TextKind TextInspector::kind(bool whole) const {
    TextKind kind;
    std::string_view start(head.data(), headLength);
    kind.byteOrderMark = start.starts_with(ByteOrderMark);
    if (kind.byteOrderMark) start.remove_prefix(ByteOrderMarkLength);
    kind.notText = whyNotText(start);
    kind.reading.unixLineEnds = !carriageReturn;
    // Where `whole`, a sequence cut short at the end can never finish, so it counts as invalid.
    // Text that is all ASCII reads as UTF-8 only where it has Unix line ends.
    bool valid = utf8.validSoFar() && !(whole && utf8.cutShort());
    kind.reading.utf8 = valid && (utf8.beyondAsciiSoFar() || kind.reading.unixLineEnds);
    return kind;
}

TextKind inspectText(std::string_view sample, bool whole) {
    TextInspector inspector;
    inspector.look(sample);
    return inspector.kind(whole);
}
