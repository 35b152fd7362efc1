/*
 * Finds a terminal type's compiled terminfo entry and gives its standard flags, numbers and
 * strings by index. terminfoPlaces lists the candidate files, and readTerminfoEntry tries them in
 * order through readSmallFile. TerminfoEntry::parse then checks the header once and records each
 * section's offset, so that flag, number and string only bound-check an index and read in place,
 * decoding little-endian values through the two helpers.
 */
#include "terminal/TerminfoEntry.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int LegacyMagic = 0432;        // numbers of 16 bits
constexpr int WideNumbersMagic = 01036;  // numbers of 32 bits
// Six 16-bit values: the magic, then the sizes of the names, flags, numbers, strings and string
// table, in that order.
constexpr std::size_t HeaderSize = 12;
// No compiled entry is larger; a larger file is not one.
constexpr std::size_t LargestEntry = 32768;
// The folders the system's terminfo library searches when told nothing else.
constexpr const char* systemPlaces[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// Sign-extends, so the bytes ff ff give -1 and fe ff give -2, the values term(5) uses for absent
// and cancelled; callers make sure both bytes lie inside `bytes`.
int littleEndian16(std::string_view bytes, std::size_t at) {
    auto low = static_cast<unsigned char>(bytes[at]);
    auto high = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

int littleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return static_cast<std::int32_t>(value);
}

// A file of at most LargestEntry bytes, read whole; nothing (and why in
// `error`) where it cannot be. A name that is not a regular file (a FIFO, a
// device) is not read: it could wait for ever.
std::optional<std::string> readSmallFile(const std::string& path, int& error) {
    // O_NONBLOCK keeps the open itself from waiting on a FIFO that has no writer; O_NOCTTY keeps a
    // terminal device from becoming the controlling terminal.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        error = errno;
        return std::nullopt;
    }
    struct stat status {};
    std::optional<std::string> bytes;
    // A failed fstat, a file that is not regular or one that is too big leave `bytes` empty
    // without setting `error`.
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uint64_t>(status.st_size) <= LargestEntry) {
        // One byte more than the size shows a file that grew meanwhile.
        std::string read(static_cast<std::size_t>(status.st_size) + 1, '\0');
        std::size_t count = 0;
        for (;;) {
            ssize_t got = ::read(descriptor, read.data() + count, read.size() - count);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            count += static_cast<std::size_t>(got);
        }
        read.resize(count);
        bytes = std::move(read);
    }
    ::close(descriptor);
    return bytes;
}

}  // namespace

std::optional<TerminfoEntry> TerminfoEntry::parse(std::string bytes) {
    if (bytes.size() < HeaderSize) return std::nullopt;
    int magic = littleEndian16(bytes, 0);
    if (magic != LegacyMagic && magic != WideNumbersMagic) return std::nullopt;
    int sizes[5];
    for (int i = 0; i < 5; ++i) {
        sizes[i] = littleEndian16(bytes, 2 + 2 * static_cast<std::size_t>(i));
        // A negative size, such as -1 from ff ff, would wrap when made into an offset.
        if (sizes[i] < 0) return std::nullopt;
    }
    TerminfoEntry entry;
    entry.numberSize = magic == WideNumbersMagic ? 4 : 2;
    // Example: with names of 10 bytes and 3 flags, flagsAt is 22 and numbersAt 25, raised to 26;
    // with 5 numbers of 2 bytes stringsAt is 36, and with 4 strings tableAt is 44.
    entry.flagsAt = HeaderSize + static_cast<std::size_t>(sizes[0]);
    entry.flagCount = static_cast<std::size_t>(sizes[1]);
    entry.numbersAt = entry.flagsAt + entry.flagCount;
    // The numbers begin at an even offset.
    entry.numbersAt += entry.numbersAt % 2;
    entry.numberCount = static_cast<std::size_t>(sizes[2]);
    entry.stringsAt = entry.numbersAt + entry.numberCount * entry.numberSize;
    entry.stringCount = static_cast<std::size_t>(sizes[3]);
    entry.tableAt = entry.stringsAt + entry.stringCount * 2;
    entry.tableSize = static_cast<std::size_t>(sizes[4]);
    // Every section lies before the table, so this one check keeps every later read by flag,
    // number and string in range.
    if (entry.tableAt + entry.tableSize > bytes.size()) return std::nullopt;
    entry.bytes = std::move(bytes);
    return entry;
}

bool TerminfoEntry::flag(std::size_t index) const {
    return index<flagCount&& static_cast<signed char>(bytes[flagsAt + index])> 0;
}

int TerminfoEntry::number(std::size_t index) const {
    if (index >= numberCount) return -1;
    std::size_t at = numbersAt + index * numberSize;
    int value = numberSize == 4 ? littleEndian32(bytes, at) : littleEndian16(bytes, at);
    // Any negative value, absent (-1) or cancelled (-2), comes out as -1.
    return value < 0 ? -1 : value;
}

// A string runs to its NUL; one that the table does not end is cut at the
// table's end.
std::string_view TerminfoEntry::string(std::size_t index) const {
    if (index >= stringCount) return {};
    int offset = littleEndian16(bytes, stringsAt + index * 2);
    // Absent and cancelled offsets are negative; these, and any offset past the table, give an
    // empty view.
    if (offset < 0 || static_cast<std::size_t>(offset) >= tableSize) return {};
    std::string_view table(bytes.data() + tableAt, tableSize);
    std::string_view rest = table.substr(static_cast<std::size_t>(offset));
    return rest.substr(0, rest.find('\0'));
}

std::vector<std::string> terminfoPlaces(const char* type) {
    std::vector<std::string> folders;
    if (const char* chosen = std::getenv("TERMINFO"); chosen && *chosen) folders.emplace_back(chosen);
    if (const char* home = std::getenv("HOME"); home && *home) folders.push_back(std::string(home) + "/.terminfo");
    if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
        std::string_view rest = list;
        for (;;) {
            std::size_t colon = rest.find(':');
            std::string_view folder = rest.substr(0, colon);
            // An empty field comes from a leading, trailing or doubled colon.
            if (folder.empty()) {
                folders.insert(folders.end(), std::begin(systemPlaces), std::end(systemPlaces));
            } else {
                folders.emplace_back(folder);
            }
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    folders.insert(folders.end(), std::begin(systemPlaces), std::end(systemPlaces));

    static constexpr char Hex[] = "0123456789abcdef";
    auto first = static_cast<unsigned char>(type[0]);
    std::string letter(1, type[0]);
    // Example: for "xterm" the first byte 'x' is 0x78, so each folder gives folder/x/xterm and
    // then folder/78/xterm.
    std::string digits{Hex[first >> 4], Hex[first & 15]};
    std::vector<std::string> places;
    for (const std::string& folder : folders) {
        places.push_back(folder + "/" + letter + "/" + type);
        places.push_back(folder + "/" + digits + "/" + type);
    }
    return places;
}

std::optional<std::string> readTerminfoEntry(const char* type, int& error) {
    error = 0;
    std::string_view name = type;
    // These checks run before terminfoPlaces builds any path, so a refused name opens no file.
    if (name.empty() || name.size() > 255 || name.find('/') != std::string_view::npos || name.front() == '.') {
        return std::nullopt;
    }
    for (const std::string& place : terminfoPlaces(type)) {
        int cause = 0;
        if (std::optional<std::string> bytes = readSmallFile(place, cause)) return bytes;
        // ENOENT and ENOTDIR only mean this place lacks the entry; any other value, including 0
        // from a file readSmallFile passed over, replaces the one kept from an earlier place.
        if (cause != ENOENT && cause != ENOTDIR) error = cause;
    }
    return std::nullopt;
}
