/*
 * Chooses, once per process, between two builds of the same line-counting and printable-byte
 * scans: one built on 16-byte SSE2 compares, one on 32-byte AVX2 compares compiled for that
 * instruction set alone. Each namespace first defines its own mask64, printableMask64 and copy64,
 * then includes the shared scanning code, which finds those helpers by name and so is compiled
 * twice; SCAN_TARGET carries the target attribute into it. The public functions at the end only
 * forward to the build the processor can run.
 */
#include "document/PlainLines.hpp"

#include <algorithm>

#include <immintrin.h>

namespace {

// A mask of the bits under `bit`: below(3) is 0b111. `bit` must lie in 0 to 63, since shifting a
// 64-bit value by 64 is undefined.
inline std::uint64_t below(int bit) { return (std::uint64_t{1} << bit) - 1; }

// Bits set, without the POPCNT instruction older processors lack. Lines
// are seldom shorter than a few words: a block of 64 bytes holds one or two
// starts, and clearing them one by one is quicker than counting all bits.
inline std::int64_t popcount(std::uint64_t bits) {
    std::int64_t count = 0;
    // Each pass clears the lowest set bit, so 0b1010 becomes 0b1000, then 0, for a count of 2: the
    // loop runs once per set bit, not once per bit.
    for (; bits != 0; bits &= bits - 1) ++count;
    return count;
}

namespace sse2 {

#define SCAN_TARGET

// The positions among the 64 bytes at `bytes` that hold `byte`, as bits.
inline std::uint64_t mask64(const char* bytes, char byte) {
    // Byte k of the 64 lands at bit k: each 16-byte compare gives a 16-bit movemask, shifted up 16
    // per block. All 64 bytes are read.
    __m128i wanted = _mm_set1_epi8(byte);
    std::uint64_t bits = 0;
    for (int block = 0; block < 4; ++block) {
        __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * block));
        bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, wanted)))}
                << (16 * block);
    }
    return bits;
}

// The printable bytes among the 64 at `bytes`, as bits: a byte less 0x20
// is at most 0x5E, unsigned, just where it is printable.
inline std::uint64_t printableMask64(const char* bytes) {
    // The subtraction wraps the bytes below a blank round to 0xE0 and up, so one unsigned test
    // bounds both ends: 'A' (0x41) becomes 0x21 and passes, LF becomes 0xEA and DEL becomes 0x5F,
    // and both fail. SSE2 has no unsigned less-or-equal, so a min equal to the byte stands in for
    // it.
    const __m128i offset = _mm_set1_epi8(0x20);
    const __m128i highest = _mm_set1_epi8(0x5E);
    std::uint64_t bits = 0;
    for (int block = 0; block < 4; ++block) {
        __m128i shifted = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * block)), offset);
        __m128i printable = _mm_cmpeq_epi8(_mm_min_epu8(shifted, highest), shifted);
        bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(printable))} << (16 * block);
    }
    return bits;
}

inline void copy64(char* write, const char* bytes) {
    for (int block = 0; block < 4; ++block) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(write + 16 * block),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * block)));
    }
}

#include "document/PlainLinesScan.inc"

#undef SCAN_TARGET

}  // namespace sse2

namespace avx2 {

// The attribute lets these functions use AVX2 while the rest of the program is built without it,
// so they may only run once hasAvx2 has said yes.
#define SCAN_TARGET __attribute__((target("avx2")))

SCAN_TARGET inline std::uint64_t mask64(const char* bytes, char byte) {
    __m256i wanted = _mm256_set1_epi8(byte);
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
    auto lowBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
    auto highBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
    return std::uint64_t{lowBits} | std::uint64_t{highBits} << 32;
}

SCAN_TARGET inline std::uint64_t printableMask64(const char* bytes) {
    const __m256i offset = _mm256_set1_epi8(0x20);
    const __m256i highest = _mm256_set1_epi8(0x5E);
    std::uint64_t bits = 0;
    for (int half = 0; half < 2; ++half) {
        __m256i shifted =
            _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * half)), offset);
        __m256i printable = _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, highest), shifted);
        bits |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(printable))} << (32 * half);
    }
    return bits;
}

SCAN_TARGET inline void copy64(char* write, const char* bytes) {
    for (int half = 0; half < 2; ++half) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(write + 32 * half),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * half)));
    }
}

#include "document/PlainLinesScan.inc"

#undef SCAN_TARGET

}  // namespace avx2

bool hasAvx2() {
    // The static is set once, on the first call, so the processor is asked only once and every
    // later call is a load.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}  // namespace

PlainRun countPlainLines(std::string_view bytes, bool carriageReturnBreaks, std::int64_t maxLines, std::size_t maxBytes,
                         std::size_t longLine) {
    return hasAvx2() ? avx2::countPlainLines(bytes, carriageReturnBreaks, maxLines, maxBytes, longLine)
                     : sse2::countPlainLines(bytes, carriageReturnBreaks, maxLines, maxBytes, longLine);
}

BreakCount countBreaks(std::string_view bytes, bool& carriageReturnLast) {
    return hasAvx2() ? avx2::countBreaks(bytes, carriageReturnLast) : sse2::countBreaks(bytes, carriageReturnLast);
}

std::size_t printablePrefix(std::string_view bytes) {
    // With no destination given, the copying scan measures the printable prefix and writes
    // nothing.
    return hasAvx2() ? avx2::copyPrintable(bytes, nullptr) : sse2::copyPrintable(bytes, nullptr);
}

std::size_t copyPrintable(std::string_view bytes, char* write) {
    return hasAvx2() ? avx2::copyPrintable(bytes, write) : sse2::copyPrintable(bytes, write);
}

PlainRows copyPlainRows(std::string_view bytes, char lineBreak, std::int64_t most, char* write) {
    return hasAvx2() ? avx2::copyPlainRows(bytes, lineBreak, most, write)
                     : sse2::copyPlainRows(bytes, lineBreak, most, write);
}
