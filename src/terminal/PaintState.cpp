/*
 * Works out what each cell shows as a 64-bit appearance, keeps what the terminal is known to show,
 * and fills terminfo patterns with their parameters. CellAppearances turns cells into appearances
 * through tables indexed by a cell's colours and attributes, with an AVX2 path that handles four
 * cells at a time. PaintTarget calls it to work rows out on demand into a ring of slots; rows that
 * changed in only some columns get slots of their own. ShownScreen keeps the shown appearances
 * behind a table of row starts, so a scroll rotates offsets and refills only the rows that come
 * in. SequenceCache remembers, by pattern address, how a pattern splits around its parameters, so
 * moves are put together without terminfo's machine.
 */
#include "terminal/PaintState.hpp"

#include "codepage/Decimal.hpp"
#include "terminal/Terminfo.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <immintrin.h>

namespace {

// The low two bits hold the kind. Bit 2 is bold, bit 3 blink, bit 4 reverse and bit 5 marks a
// cluster. Bits 8 to 15 hold the foreground, bits 16 to 23 the background, and bit 32 up the
// character or a cluster hash.
constexpr Appearance BlankKind = 1;
constexpr Appearance GlyphKind = 2;
constexpr Appearance WideEndKind = 3;
constexpr Appearance ClusterBit = 32;

// The colour is cast through uint8_t first, so a negative colour fills only its own byte and
// spreads no sign bits into the fields above it.
Appearance colourBits(std::int8_t colour, int shift) { return Appearance{static_cast<std::uint8_t>(colour)} << shift; }

}  // namespace

[[gnu::hot]] Appearance appearanceOf(char32_t character, const CellLook& look, bool blank) {
    Appearance reverse = Appearance{look.reverse} << 4;
    // A blank keeps only its kind, reverse and background, so blanks that differ in foreground,
    // bold or blink compare equal.
    if (blank) return BlankKind | reverse | colourBits(look.background, 16);
    return GlyphKind | Appearance{look.bold} << 2 | Appearance{look.blink} << 3 | reverse |
           colourBits(look.foreground, 8) | colourBits(look.background, 16) | Appearance{character} << 32;
}

[[gnu::hot]] CellLook lookIn(Appearance appearance) {
    auto colour = [appearance](int shift) {
        return static_cast<std::int8_t>(static_cast<std::uint8_t>(appearance >> shift));
    };
    auto bit = [appearance](int shift) { return ((appearance >> shift) & 1) != 0; };
    // A blank carries no foreground, so it reads back as DefaultColour with bold and blink off.
    if (blankIn(appearance)) return CellLook{DefaultColour, colour(16), false, false, bit(4)};
    return CellLook{colour(8), colour(16), bit(2), bit(3), bit(4)};
}

// Precomputes, for every index, the look, the blank appearance and the glyph appearance with
// character 0, so a cell's appearance needs one lookup plus its character.
CellAppearances::CellAppearances(const GlyphTable& glyphs, ColourSupport colours) : glyphs(glyphs) {
    for (int index = 0; index < static_cast<int>(looks.size()); ++index) {
        // The index packs the foreground in the low four bits, the background in the next three
        // and the attributes from bit 7 up, the same layout rowOfAvx2 builds from a cell's bytes.
        // For example, foreground 7 on background 1 with no attributes is index 7 + 16 = 23.
        Cell cell{U' ', static_cast<std::uint8_t>(index & 15), static_cast<std::uint8_t>((index >> 4) & 7),
                  static_cast<std::uint8_t>(index >> 7)};
        looks[index] = cellLook(cell, colours);
        blanks[index] = appearanceOf(U' ', looks[index], true);
        glyphLooks[index] = appearanceOf(0, looks[index], false);
    }
}

Appearance CellAppearances::partOf(const Cell& cell, const CellGrid& grid, int colours) const {
    // The table's kind bits are cleared so the part's own kind can be ORed in. A wide character's
    // end keeps its character, while a cluster cell carries the grid's hash of its cluster beside
    // the cluster bit.
    Appearance look = glyphLooks[colours] & ~Appearance{3};
    if (cell.attributes & WideEnd) return look | WideEndKind | Appearance{cell.character} << 32;
    return look | GlyphKind | ClusterBit | (grid.clusterHash(cell) << 32);
}

// A cell like the one before it (a row's blank tail, most often) looks as
// it does: its eight bytes, compared at once, tell.
[[gnu::hot]] void CellAppearances::rowOf(const Cell* cells, int count, const CellGrid& grid, Appearance* into) const {
    // This is checked once per process; without AVX2, every column is worked out in the loop
    // below.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    int column = avx2 ? rowOfAvx2(cells, count, grid, into) : 0;
    // Where the AVX2 pass stopped, the last cell it did seeds the comparison, so a run of like
    // cells carries on into the tail.
    std::uint64_t before = column > 0 ? wordOf(cells[column - 1]) : 0;
    for (; column < count; ++column) {
        std::uint64_t bytes = wordOf(cells[column]);
        // Column 0 is always worked out, since it has no neighbour to copy from.
        into[column] = column > 0 && bytes == before ? into[column - 1] : of(cells[column], grid);
        before = bytes;
    }
}

// A row is worked out at every key, where a wide window makes it long: four
// cells at once, their colours indexing the tables. A group of four that
// holds part of a wide character or a cluster is worked out a cell at a time.
[[gnu::hot]] __attribute__((target("avx2"))) int CellAppearances::rowOfAvx2(const Cell* cells, int count,
                                                                            const CellGrid& grid,
                                                                            Appearance* into) const {
    // This is all ones only where the glyph table shows NUL as blank, so a zero character counts
    // as blank only then.
    const __m256i nulIsBlank = glyphs.blank(PcNul) ? _mm256_set1_epi64x(-1) : _mm256_setzero_si256();
    const auto* glyphTable = reinterpret_cast<const long long*>(glyphLooks.data());
    const auto* blankTable = reinterpret_cast<const long long*>(blanks.data());
    int at = 0;
    // Four cells as the four before them (a blank tail, mostly) look as they do.
    __m256i lastFour = _mm256_setzero_si256();
    __m256i lastShown = _mm256_setzero_si256();
    bool lastKnown = false;
    for (; at + 4 <= count; at += 4) {
        __m256i four = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + at));
        // The movemask of a byte compare is -1 only when all 32 bytes match.
        if (lastKnown && _mm256_movemask_epi8(_mm256_cmpeq_epi8(four, lastFour)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(into + at), lastShown);
            continue;
        }
        // This is cleared before the per-cell path, so a group holding wide or cluster parts is
        // never copied as a repeat.
        lastKnown = false;
        __m256i colours = _mm256_srli_epi64(four, 32);  // foreground, background, attributes: a byte each
        __m256i parts = _mm256_and_si256(colours, _mm256_set1_epi64x((WideEnd | Cluster) << 16));
        if (!_mm256_testz_si256(parts, parts)) {
            for (int column = at; column < at + 4; ++column) into[column] = of(cells[column], grid);
            continue;
        }
        // Builds each cell's table index as the constructor lays it out: the foreground byte, the
        // background shifted by 4, and only Blink and Reverse of the attribute byte shifted by 7.
        // The other attribute bits are left out of the index.
        __m256i index = _mm256_or_si256(
            _mm256_or_si256(
                _mm256_and_si256(colours, _mm256_set1_epi64x(0xff)),
                _mm256_slli_epi64(_mm256_and_si256(_mm256_srli_epi64(colours, 8), _mm256_set1_epi64x(0xff)), 4)),
            _mm256_slli_epi64(_mm256_and_si256(_mm256_srli_epi64(colours, 16), _mm256_set1_epi64x(Blink | Reverse)),
                              7));
        __m256i character = _mm256_and_si256(four, _mm256_set1_epi64x(0xffffffff));
        // A cell is blank where its character is a space, or is NUL where NUL shows blank. Each
        // compare yields all ones across its 64 bits, which blendv then applies byte by byte.
        __m256i blank =
            _mm256_or_si256(_mm256_cmpeq_epi64(character, _mm256_set1_epi64x(' ')),
                            _mm256_and_si256(_mm256_cmpeq_epi64(character, _mm256_setzero_si256()), nulIsBlank));
        __m256i glyph = _mm256_or_si256(_mm256_i64gather_epi64(glyphTable, index, 8), _mm256_slli_epi64(character, 32));
        __m256i shown = _mm256_blendv_epi8(glyph, _mm256_i64gather_epi64(blankTable, index, 8), blank);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(into + at), shown);
        lastFour = four;
        lastShown = shown;
        lastKnown = true;
    }
    // Returns the columns done, a multiple of four; rowOf finishes the rest.
    return at;
}

// Every cell becomes UnknownAppearance, so anythingKnown reports false afterwards. A row's cells
// begin at its index times columns until a scroll rotates the starts.
void ShownScreen::reset(int newRows, int newColumns) {
    rows = newRows;
    columns = newColumns;
    cells.assign(static_cast<std::size_t>(rows) * columns, UnknownAppearance);
    rowStarts.resize(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) rowStarts[row] = static_cast<std::size_t>(row) * columns;
    pen = Pen{};
}

// Four stores of two appearances each (SSE2: every x86-64 has it) a turn.
[[gnu::hot]] void fillAppearances(Appearance* first, std::size_t count, Appearance value) {
    __m128i two = _mm_set1_epi64x(static_cast<long long>(value));
    std::size_t at = 0;
    // Writes eight appearances per turn; the tail goes one at a time.
    for (; at + 8 <= count; at += 8) {
        auto* into = reinterpret_cast<__m128i*>(first + at);
        _mm_storeu_si128(into, two);
        _mm_storeu_si128(into + 1, two);
        _mm_storeu_si128(into + 2, two);
        _mm_storeu_si128(into + 3, two);
    }
    for (; at < count; ++at) first[at] = value;
}

[[gnu::hot]] void ShownScreen::moveRows(int top, int bottom, int shift, Appearance incoming) {
    int steps = std::abs(shift);
    rotateRows(rowStarts.data() + (top - 1), rowStarts.data() + bottom, shift);
    // The rows that come in are those the shift vacated. For top 2, bottom 10 and shift 3 that is
    // rows 8 to 10; for shift -3 it is rows 2 to 4. Only these rows are filled; the others keep
    // their cells through the rotated starts.
    int firstIncoming = shift > 0 ? bottom - steps + 1 : top;
    for (int row = firstIncoming; row < firstIncoming + steps; ++row) {
        fillAppearances(this->row(row), static_cast<std::size_t>(columns), incoming);
    }
}

bool ShownScreen::anythingKnown() const {
    return std::any_of(cells.begin(), cells.end(), [](Appearance a) { return a != UnknownAppearance; });
}

[[gnu::hot]] void PaintTarget::prepare(const CellGrid& screen, const CellAppearances& appearancesOfCells,
                                       const std::vector<std::uint64_t>& shownRowKeys) {
    grid = &screen;
    cellAppearances = &appearancesOfCells;
    int rows = screen.rows();
    // The vector is one longer than rows so keys are indexed from 1 like rows; entry 0 is unused.
    rowKeys.resize(static_cast<std::size_t>(rows) + 1);
    changedRows.clear();
    for (int row = 1; row <= rows; ++row) {
        CellGrid::Changes changes = screen.changesSinceKeyed(row);
        rowKeys[row] = screen.rowKey(row);
        // A row counts as changed in place only where the terminal shows exactly the row as it was
        // when keyed. A zero key never matches.
        bool shownAsKeyed = static_cast<std::size_t>(row) < shownRowKeys.size() && changes.keyBefore != 0 &&
                            shownRowKeys[row] == changes.keyBefore;
        if (shownAsKeyed && changes.first <= changes.last) changedRows.push_back({row, changes.first, changes.last, 0});
    }
    std::size_t rowBytes = static_cast<std::size_t>(screen.columns()) * sizeof(Appearance);
    // Takes as many whole rows as KeptBytes holds, at least four but never more than the row
    // count. The max with 1 keeps a zero-column grid from dividing by zero.
    std::size_t slots = std::min(std::max<std::size_t>(KeptBytes / std::max<std::size_t>(rowBytes, 1), 4),
                                 static_cast<std::size_t>(rows));
    keptSlots = static_cast<int>(slots);
    // The appearances kept are worked out anew in each frame, so a store
    // too small is replaced, not grown: growing would copy them and double
    // the store, and the status row's one slot more would double a wide
    // window's slots.
    std::size_t needed = (slots + changedRows.size()) * screen.columns();
    if (appearances.size() < needed) {
        appearances = {};
        appearances.resize(needed);
    }
    slotOfRow.assign(static_cast<std::size_t>(rows), -1);
    rowOfSlot.assign(slots, 0);
    nextSlot = 0;
    for (ChangedColumns& changed : changedRows) {
        // Each changed row owns a slot past the kept ones, which workOut's ring never reuses, so
        // the columns worked out here last until the row is wanted whole.
        changed.slot = keptSlots + static_cast<int>(&changed - changedRows.data());
        slotOfRow[changed.row - 1] = PartlyWorkedOut;
        // Works out columns first through last + 1, clamped to the grid. workOut later fills
        // columns 1 to first - 1 and last + 2 onwards, so each column is worked out once.
        workOutColumns(changed.row, changed.slot, changed.first, std::min(changed.last + 1, screen.columns()));
    }
}

[[gnu::hot]] int PaintTarget::workOut(int row) const {
    if (slotOfRow[row - 1] == PartlyWorkedOut) {
        const ChangedColumns& changed = *changedColumns(row);
        workOutColumns(row, changed.slot, 1, changed.first - 1);
        workOutColumns(row, changed.slot, changed.last + 2, columns());
        slotOfRow[row - 1] = changed.slot;
        return changed.slot;
    }
    // Slots are otherwise reused in turn. The row that held a slot loses its mapping, so asking
    // for that row again works it out anew.
    int slot = nextSlot;
    nextSlot = (nextSlot + 1) % keptSlots;
    if (rowOfSlot[slot] > 0) slotOfRow[rowOfSlot[slot] - 1] = -1;
    rowOfSlot[slot] = row;
    slotOfRow[row - 1] = slot;
    workOutColumns(row, slot, 1, columns());
    return slot;
}

[[gnu::hot]] void PaintTarget::workOutColumns(int row, int slot, int first, int last) const {
    // An empty span does nothing, such as the part before a change that starts in column 1.
    if (first > last) return;
    Appearance* into = &appearances[static_cast<std::size_t>(slot) * columns() + (first - 1)];
    cellAppearances->rowOf(grid->row(row) + (first - 1), last - first + 1, *grid, into);
}

namespace {

// The fixed bytes of `pattern` between its parameters, where it has no other
// work for terminfo's machine: literal bytes, "%%", one "%i" first, then
// "%p1%d" and "%p2%d" in that order, and no padding; and few enough of
// them that a filled pattern is put together on the stack (a longer one is
// left to terminfo's machine).
constexpr std::size_t MostFixedBytes = 64;

// Splits the pattern into the bytes before the first parameter, between the two and after the
// last. For example, \E[%i%p1%d;%p2%dH gives ESC [, ; and H, with increment 1 and two parameters.
bool splitFixed(std::string_view pattern, int& increment, int& parameters, std::array<std::string, 3>& pieces) {
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        // Padding needs terminfo's delays, so a pattern with padding is never taken as fixed.
        if (pattern.substr(at).starts_with("$<")) return false;
        if (pattern[at] != '%') {
            pieces[parameters] += pattern[at];
        } else if (pattern.substr(at).starts_with("%%")) {
            pieces[parameters] += '%';
            ++at;
        } else if (pattern.substr(at).starts_with("%i") && parameters == 0 && increment == 0) {
            increment = 1;
            ++at;
        } else if (parameters < 2 && pattern.substr(at).starts_with(parameters == 0 ? "%p1%d" : "%p2%d")) {
            ++parameters;
            at += 4;
        } else {
            return false;
        }
    }
    // This limit is what lets appendFilled's stack buffer hold every fixed piece.
    return pieces[0].size() + pieces[1].size() + pieces[2].size() <= MostFixedBytes;
}

}  // namespace

// The patterns are strings of one terminal description, 32 bytes apart:
// where each is kept follows from its address, so that a look finds it at
// the first try.
[[gnu::hot]] const SequenceCache::FixedPieces& SequenceCache::piecesOf(const std::string& pattern) const {
    // Dividing by sizeof(std::string) puts adjacent strings of one description in adjacent slots.
    // A full probe round with neither a match nor a free slot returns the shared none entry.
    std::size_t first = reinterpret_cast<std::uintptr_t>(&pattern) / sizeof(std::string);
    for (std::size_t probe = 0; probe < fixedPieces.size(); ++probe) {
        FixedPieces& known = fixedPieces[(first + probe) % fixedPieces.size()];
        if (known.pattern == &pattern) return known;
        if (known.pattern == nullptr) {
            known.pattern = &pattern;
            known.fixed = splitFixed(pattern, known.increment, known.parameters, known.pieces);
            return known;
        }
    }
    static const FixedPieces none;
    return none;
}

[[gnu::hot]] std::size_t SequenceCache::filledLength(const std::string& pattern, int first, int second) const {
    const FixedPieces& fixed = piecesOf(pattern);
    if (!fixed.fixed) {
        std::string bytes;
        appendFilled(bytes, pattern, first, second);
        return bytes.size();
    }
    auto digits = [](int value) {
        // Counts one digit, plus one for a minus sign. The magnitude is taken through unsigned
        // arithmetic, so INT_MIN does not overflow. For example, 0 plus increment 1 gives one
        // digit, and -12 gives three.
        std::size_t count = value < 0 ? 2 : 1;
        for (unsigned rest = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value); rest >= 10;
             rest /= 10) {
            ++count;
        }
        return count;
    };
    std::size_t length = fixed.pieces[0].size();
    // For \E[%i%p1%d;%p2%dH with 9 and 79, the length is 2 fixed bytes, 10 (2), ; (1), 80 (2) and
    // H (1): 8 in all.
    if (fixed.parameters >= 1) length += digits(first + fixed.increment) + fixed.pieces[1].size();
    if (fixed.parameters == 2) length += digits(second + fixed.increment) + fixed.pieces[2].size();
    return length;
}

[[gnu::hot]] void SequenceCache::appendFilled(std::string& out, const std::string& pattern, int first,
                                              int second) const {
    const FixedPieces& fixed = piecesOf(pattern);
    if (fixed.fixed) {
        // Put together here and added at once: a move is sent several times a key.
        char bytes[MostFixedBytes + 2 * 24];
        std::size_t size = 0;
        auto put = [&bytes, &size](const std::string& piece) {
            std::memcpy(bytes + size, piece.data(), piece.size());
            size += piece.size();
        };
        put(fixed.pieces[0]);
        if (fixed.parameters >= 1) {
            size += putDecimal(bytes + size, first + fixed.increment);
            put(fixed.pieces[1]);
        }
        if (fixed.parameters == 2) {
            size += putDecimal(bytes + size, second + fixed.increment);
            put(fixed.pieces[2]);
        }
        out.append(bytes, size);
        return;
    }
    // A filled sequence is cached by pattern address and both parameters. Each slot holds one
    // entry, and a different sequence that hashes to it replaces that entry.
    auto key = reinterpret_cast<std::uintptr_t>(&pattern) * 0x9E3779B97F4A7C15ull +
               static_cast<std::uintptr_t>(first) * 0xC2B2AE3D27D4EB4Full + static_cast<std::uintptr_t>(second);
    std::size_t slot = (key ^ (key >> 29)) % sequences.size();
    FilledSequence& sequence = sequences[slot];
    // All three fields are compared, so a slot holding another sequence is expanded afresh rather
    // than reused.
    if (sequence.pattern != &pattern || sequence.first != first || sequence.second != second) {
        sequence = {&pattern, first, second, expandSequence(pattern, first, second)};
    }
    out += sequence.bytes;
}
