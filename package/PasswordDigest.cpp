// MD5 as RFC 1321 defines it: four rounds of sixteen steps over 64-byte blocks.
#include "package/PasswordDigest.h"

#include <algorithm>
#include <string>

#include "platform/Text.h"

namespace {

// Per-step shift amounts of the four rounds (RFC 1321, section 3.4).
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// T[i] = floor(4294967296 * abs(sin(i + 1))), the RFC's sine table.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Every shift comes from kShift and lies between 4 and 23, so both shifts here stay below 32.
std::uint32_t RotateLeft(std::uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

}  // namespace

void PasswordDigest::Initialise() {
    // The RFC's initial chaining words A, B, C, D.
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
    // count holds the message length in bits as two words, the low word first.
    count[0] = count[1] = 0;
}

// Every field is zeroed, including the chaining words and the buffered input, so the hashed text
// and its digest are no longer held in the object.
void PasswordDigest::Wipe() {
    std::fill(std::begin(state), std::end(state), 0u);
    std::fill(std::begin(count), std::end(count), 0u);
    std::fill(std::begin(buffer), std::end(buffer), static_cast<unsigned char>(0));
    std::fill(std::begin(digest), std::end(digest), static_cast<unsigned char>(0));
}

void PasswordDigest::Transform(const unsigned char block[64]) {
    std::uint32_t words[16];
    // The 64 bytes are read as sixteen little-endian words.
    for (int i = 0; i < 16; ++i)
        words[i] = static_cast<std::uint32_t>(block[4 * i]) |
                   (static_cast<std::uint32_t>(block[4 * i + 1]) << 8) |
                   (static_cast<std::uint32_t>(block[4 * i + 2]) << 16) |
                   (static_cast<std::uint32_t>(block[4 * i + 3]) << 24);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        std::uint32_t mixed;
        int wordIndex;
        // Each round has its own mixing function and order of message words: with i the step,
        // round 1 takes word i, round 2 (5i+1) mod 16, round 3 (3i+5) mod 16 and round 4 7i mod
        // 16.
        switch (round) {
            case 0:
                mixed = (b & c) | (~b & d);
                wordIndex = step;
                break;
            case 1:
                mixed = (b & d) | (c & ~d);
                wordIndex = (5 * step + 1) % 16;
                break;
            case 2:
                mixed = b ^ c ^ d;
                wordIndex = (3 * step + 5) % 16;
                break;
            default:
                mixed = c ^ (b | ~d);
                wordIndex = (7 * step) % 16;
                break;
        }
        const std::uint32_t rotated =
            b + RotateLeft(a + mixed + words[wordIndex] + kSine[step], kShift[round][step % 4]);
        // The registers rotate: the new value enters as b, and the old d becomes a for the next
        // step.
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    // The message words are cleared before returning.
    std::fill(std::begin(words), std::end(words), 0u);
}

void PasswordDigest::Update(const void* data, std::size_t length) {
    const unsigned char* input = static_cast<const unsigned char*>(data);
    // The number of bytes buffered by earlier calls is the bit count divided by 8, modulo 64; it
    // must be taken before the count grows below.
    std::size_t used = (count[0] >> 3) & 0x3F;
    // The 64-bit bit count is kept in two words; length may exceed 32 bits on 64-bit hosts.
    const std::uint64_t bits = (static_cast<std::uint64_t>(count[1]) << 32 | count[0]) +
                               (static_cast<std::uint64_t>(length) << 3);
    count[0] = static_cast<std::uint32_t>(bits);
    count[1] = static_cast<std::uint32_t>(bits >> 32);

    std::size_t offset = 0;
    const std::size_t room = 64 - used;
    // Example: with 60 bytes buffered and 10 added, room is 4; those 4 complete the block and it
    // is hashed, no whole block follows, and the last 6 bytes start the buffer again.
    if (length >= room) {
        std::copy(input, input + room, buffer + used);
        Transform(buffer);
        for (offset = room; offset + 64 <= length; offset += 64) Transform(input + offset);
        used = 0;
    }
    // Fewer than 64 bytes are left at this point, so they always fit in the buffer behind the used
    // bytes.
    std::copy(input + offset, input + length, buffer + used);
}

std::string PasswordDigest::DigestToHex() {
    unsigned char lengthBytes[8];
    // The length is captured before padding, because the padding's own Update calls advance count.
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = static_cast<unsigned char>(count[i / 4] >> (8 * (i % 4)));
    // Pad with a 1 bit and zeros up to 56 bytes modulo 64, then the length in bits.
    static const unsigned char padding[64] = {0x80};
    const std::size_t used = (count[0] >> 3) & 0x3F;
    // Example: after "abc", used is 3, so 53 padding bytes bring it to 56 and the 8 length bytes
    // complete one block; at used 56, 64 padding bytes are needed, a whole extra block.
    Update(padding, used < 56 ? 56 - used : 120 - used);
    Update(lengthBytes, sizeof lengthBytes);
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<unsigned char>(state[i / 4] >> (8 * (i % 4)));

    std::string hex = platform::HexDigits(digest, sizeof digest);
    // The object is wiped and then restarted, so the same PasswordDigest can hash another text
    // afterwards.
    Wipe();
    Initialise();
    return hex;
}

std::string DigestTextToHex(const char* text, std::size_t length) {
    // A null text gives an empty string rather than any digest.
    if (!text) return {};
    PasswordDigest digest;
    digest.Update(text, length);
    return digest.DigestToHex();
}
