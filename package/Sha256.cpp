// SHA-256 over 64-byte blocks: the message schedule and the 64 rounds of FIPS 180-4, 6.2.2.
#include "package/Sha256.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first 64 primes
// (FIPS 180-4, 4.2.2).
constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The first 32 bits of the fractional parts of the square roots of the first 8 primes (5.3.3).
constexpr std::uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Callers here pass only constant counts from 2 to 25, so neither shift reaches 32.
inline std::uint32_t RotateRight(std::uint32_t value, int bits) {
    return (value >> bits) | (value << (32 - bits));
}

// The first byte is the most significant, as SHA-256 reads its message words: bytes 01 02 03 04
// give 0x01020304.
inline std::uint32_t ReadBigEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

}  // namespace

// The constructor calls this, and so does the end of Finish, which makes the object ready for a
// new message without being rebuilt.
void Sha256::Reset() {
    std::memcpy(state, kInitialState, sizeof state);
    messageBytes = 0;
    pendingBytes = 0;
}

// Expands the block into a 64-word schedule, runs the 64 rounds on working copies of the state,
// then adds them back; all sums wrap modulo 2^32 through unsigned arithmetic.
void Sha256::Compress(const unsigned char block[64]) {
    std::uint32_t schedule[64];
    for (int i = 0; i < 16; ++i) schedule[i] = ReadBigEndian32(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = RotateRight(schedule[i - 15], 7) ^
                                 RotateRight(schedule[i - 15], 18) ^ (schedule[i - 15] >> 3);
        const std::uint32_t s1 = RotateRight(schedule[i - 2], 17) ^
                                 RotateRight(schedule[i - 2], 19) ^ (schedule[i - 2] >> 10);
        // Each later word is built from four earlier ones, so the schedule has to be filled
        // strictly in order.
        schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
    }
    // The rounds work on copies because the state from before the block is still needed for the
    // final additions.
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t sum1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t first = h + sum1 + choice + kRoundConstants[i] + schedule[i];
        const std::uint32_t sum0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t second = sum0 + majority;
        // Each round moves the eight variables down one place; only e and a take newly computed
        // values.
        h = g;
        g = f;
        f = e;
        e = d + first;
        d = c;
        c = b;
        b = a;
        a = first + second;
    }
    // Adding the block's result onto the previous state chains the blocks together, so the order
    // of Compress calls matters.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

// Tops up a partial block first, compresses whole blocks directly from the input, and keeps the
// rest. Example: with 10 bytes pending and 100 fed, 54 complete the pending block, one block is
// compressed, and the last 46 are kept.
void Sha256::Update(const void* data, std::size_t byteCount) {
    const auto* in_next = static_cast<const unsigned char*>(data);
    const unsigned char* const in_end = in_next + byteCount;
    messageBytes += byteCount;
    if (pendingBytes > 0) {
        const std::size_t taken = std::min<std::size_t>(sizeof pending - pendingBytes,
                                                        static_cast<std::size_t>(in_end - in_next));
        std::memcpy(pending + pendingBytes, in_next, taken);
        pendingBytes += taken;
        in_next += taken;
        // Returning here keeps the partial block: falling through would reset pendingBytes to zero
        // at the end.
        if (pendingBytes < sizeof pending) return;
        Compress(pending);
        pendingBytes = 0;
    }
    // Whole blocks are compressed straight from the caller's memory, without copying them into
    // pending.
    for (; in_end - in_next >= 64; in_next += 64) Compress(in_next);
    std::memcpy(pending, in_next, static_cast<std::size_t>(in_end - in_next));
    pendingBytes = static_cast<std::size_t>(in_end - in_next);
}

Sha256::Digest Sha256::Finish() {
    // The padding (5.1.1): a one bit, zeros up to 56 bytes into a block, the length in bits.
    const std::uint64_t messageBits = messageBytes * 8;
    unsigned char tail[72] = {0x80};
    // Places the 8-byte length at the end of a block. With 60 bytes pending, zeros = 120 - 60 - 1
    // = 59, so the tail is 68 bytes and fills exactly two blocks.
    const std::size_t zeros = (pendingBytes < 56 ? 56 : 120) - pendingBytes - 1;
    // The bit count is written big-endian, most significant byte first.
    for (int i = 0; i < 8; ++i)
        tail[1 + zeros + i] = static_cast<unsigned char>(messageBits >> (56 - 8 * i));
    // messageBits was taken before this call because Update also adds the padding's bytes to
    // messageBytes.
    Update(tail, 1 + zeros + 8);
    Digest digest;
    // Each state word is written out big-endian, giving 32 bytes.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<unsigned char>(state[i] >> (24 - 8 * j));
    Reset();
    return digest;
}

Sha256::Digest Sha256Of(const void* data, std::size_t byteCount) {
    Sha256 hash;
    hash.Update(data, byteCount);
    return hash.Finish();
}

std::string DigestToHex(const Sha256::Digest& digest) {
    return platform::HexDigits(digest.data(), digest.size());
}
