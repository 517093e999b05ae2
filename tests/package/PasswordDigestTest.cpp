// The password digest: RFC 1321's own test suite, block boundaries, and reuse after finishing.
#include <gtest/gtest.h>

#include <string>

#include "package/PasswordDigest.h"

namespace {

struct DigestCase {
    std::string input;
    const char* hex;
};

// Bytes cycle through 0 to 250, so the 251-byte period never lines up with MD5's 64-byte block and
// no two blocks of a long pattern hold the same bytes.
std::string Pattern(std::size_t length) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(i % 251));
    return bytes;
}

TEST(PasswordDigest, KnownDigests) {
    // MD5 pads with one 0x80 byte and an 8-byte length up to a multiple of 64, so 55 bytes still
    // fit one block while 56 need two; likewise 119 fit two blocks and 120 need three.
    const DigestCase cases[] = {
        // RFC 1321, appendix A.5.
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Lengths around the padding and block boundaries (digests from Python's hashlib).
        {Pattern(55), "6912ee65fff2d9f9ce2508cddf8bcda0"},
        {Pattern(56), "51fdd1acda72405dfdfa03fcb85896d7"},
        {Pattern(57), "5320ef4c17ef34a0cf2db763338d25eb"},
        {Pattern(63), "48a6295221902e8e0938f773a7185e72"},
        {Pattern(64), "b2d3f56bc197fd985d5965079b5e7148"},
        {Pattern(65), "8bd7053801c768420faf816fadba971c"},
        {Pattern(119), "1c772251899a7ff007400b888d6b2042"},
        {Pattern(120), "b7ba1efc6022e9ed272f00b8831e26e6"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const DigestCase& c : cases) {
        // A failure then reports the input length rather than the input itself, which can be a
        // million bytes.
        SCOPED_TRACE(c.input.size());
        EXPECT_EQ(DigestTextToHex(c.input.data(), c.input.size()), c.hex);
    }
}

TEST(PasswordDigest, PiecewiseUpdatesEqualOneUpdate) {
    const std::string input = Pattern(1000);
    PasswordDigest digest;
    // Pieces run 1, 4, 13, 40, 24, 73, 26, ... (piece * 3 % 97 + 1, never over 97), starting at
    // offsets 0, 1, 5, 18, 58, 82, 155; std::min clips the last piece to the bytes left.
    for (std::size_t at = 0, piece = 1; at < input.size(); at += piece, piece = piece * 3 % 97 + 1)
        digest.Update(input.data() + at, std::min(piece, input.size() - at));
    EXPECT_EQ(digest.DigestToHex(), DigestTextToHex(input.data(), input.size()));
}

TEST(PasswordDigest, StartsAfreshAfterDigestToHex) {
    PasswordDigest digest;
    digest.Update("abc", 3);
    EXPECT_EQ(digest.DigestToHex(), "900150983cd24fb0d6963f7d28e17f72");
    digest.Update("abc", 3);
    EXPECT_EQ(digest.DigestToHex(), "900150983cd24fb0d6963f7d28e17f72");
    // DigestToHex resets the state, so a call with nothing fed since gives the empty message's
    // digest.
    EXPECT_EQ(digest.DigestToHex(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(PasswordDigest, NullTextGivesNoDigest) {
    // A null pointer gives an empty string, unlike the empty input on the next line, which gives a
    // real digest.
    EXPECT_EQ(DigestTextToHex(nullptr, 5), "");
    EXPECT_EQ(DigestTextToHex("", 0), "d41d8cd98f00b204e9800998ecf8427e");
    // Exactly the given bytes count: an embedded NUL is hashed, the terminator is not.
    EXPECT_EQ(DigestTextToHex("abc\0", 3), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
