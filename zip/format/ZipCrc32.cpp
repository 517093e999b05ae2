// CRC-32 by folding 64-byte stretches with carry-less multiplication, finished by zlib's table
// walk.
#include "zip/format/ZipCrc32.h"

#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#define SFX_CRC_FOLDING 1
#endif

namespace {

std::uint32_t TableWalk(std::uint32_t crc, const unsigned char* data, std::size_t bytes) {
    return static_cast<std::uint32_t>(::crc32_z(crc, data, static_cast<z_size_t>(bytes)));
}

#ifdef SFX_CRC_FOLDING

// x^exponent modulo the CRC-32 polynomial, in the plain (not reflected) bit order.
constexpr std::uint32_t PowerModPolynomial(unsigned exponent) {
    constexpr std::uint64_t kPolynomial = 0x104C11DB7ull;
    std::uint64_t value = 1;
    for (unsigned i = 0; i < exponent; ++i) {
        value <<= 1;
        if (value & (1ull << 32)) value ^= kPolynomial;
    }
    return static_cast<std::uint32_t>(value);
}

// A polynomial of degree below 32 as the reflected register holds a 64-bit operand: the
// coefficient of x^m at bit 63 - m.
constexpr std::uint64_t Reflected64(std::uint32_t polynomial) {
    std::uint64_t value = 0;
    for (unsigned m = 0; m < 32; ++m)
        if (polynomial & (1u << m)) value |= 1ull << (63 - m);
    return value;
}

// The pair of constants that moves a 128-bit remainder forward by bits: the register's low half
// holds the higher-degree coefficients. A reflected carry-less product comes out one degree high,
// hence the exponents one below bits + 64 and bits.
struct FoldConstants {
    std::uint64_t low;
    std::uint64_t high;
};
constexpr FoldConstants FoldBy(unsigned bits) {
    return {Reflected64(PowerModPolynomial(bits + 63)), Reflected64(PowerModPolynomial(bits - 1))};
}
constexpr FoldConstants kFold512 = FoldBy(512);
constexpr FoldConstants kFold128 = FoldBy(128);

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i value, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(value, constants, 0x00),
                         _mm_clmulepi64_si128(value, constants, 0x11));
}

// At least 64 bytes. The folded remainder is congruent to the data (with the starting value
// mixed into its first four bytes), so the table walk over its 16 bytes and the tail finishes the
// same CRC.
__attribute__((target("pclmul,sse2"))) std::uint32_t FoldedCrc(std::uint32_t crc,
                                                               const unsigned char* data,
                                                               std::size_t bytes) {
    const __m128i by512 =
        _mm_set_epi64x(static_cast<long long>(kFold512.high), static_cast<long long>(kFold512.low));
    const __m128i by128 =
        _mm_set_epi64x(static_cast<long long>(kFold128.high), static_cast<long long>(kFold128.low));
    const auto load = [](const unsigned char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    __m128i x0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(~crc)));
    __m128i x1 = load(data + 16);
    __m128i x2 = load(data + 32);
    __m128i x3 = load(data + 48);
    data += 64;
    bytes -= 64;
    for (; bytes >= 64; data += 64, bytes -= 64) {
        x0 = _mm_xor_si128(Fold(x0, by512), load(data));
        x1 = _mm_xor_si128(Fold(x1, by512), load(data + 16));
        x2 = _mm_xor_si128(Fold(x2, by512), load(data + 32));
        x3 = _mm_xor_si128(Fold(x3, by512), load(data + 48));
    }
    __m128i folded = _mm_xor_si128(Fold(x0, by128), x1);
    folded = _mm_xor_si128(Fold(folded, by128), x2);
    folded = _mm_xor_si128(Fold(folded, by128), x3);
    for (; bytes >= 16; data += 16, bytes -= 16)
        folded = _mm_xor_si128(Fold(folded, by128), load(data));
    alignas(16) unsigned char remainder[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(remainder), folded);
    // With the starting value already in the data, the walk starts from zero (all ones inverted).
    const std::uint32_t head = TableWalk(0xFFFFFFFFu, remainder, sizeof remainder);
    return TableWalk(head, data, bytes);
}

bool ProcessorFolds() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_PCLMUL) != 0 &&
           (edx & bit_SSE2) != 0;
}

#endif

}  // namespace

std::uint32_t ZipCrc32Table(std::uint32_t crc, const void* data, std::size_t bytes) {
    return TableWalk(crc, static_cast<const unsigned char*>(data), bytes);
}

std::uint32_t ZipCrc32(std::uint32_t crc, const void* data, std::size_t bytes) {
#ifdef SFX_CRC_FOLDING
    // Below a few hundred bytes the table walk is as quick and needs no set-up.
    constexpr std::size_t kFoldFrom = 256;
    static const bool folds = ProcessorFolds();
    if (folds && bytes >= kFoldFrom)
        return FoldedCrc(crc, static_cast<const unsigned char*>(data), bytes);
#endif
    return ZipCrc32Table(crc, data, bytes);
}
