// SHA-256: FIPS 180's examples, prefixes of a pattern around every block boundary against
// coreutils' sha256sum, bytes fed in uneven pieces, and the entry digest's extra field.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "common/TestSupport.h"
#include "package/EntryDigest.h"
#include "package/Sha256.h"

namespace {

std::string HexOf(const std::string& bytes) {
    // Hashes the whole string in one call, the way the whole-input checks below use it.
    return DigestToHex(Sha256Of(bytes.data(), bytes.size()));
}

TEST(Sha256, KnownDigests) {
    const struct {
        std::string input;
        const char* hex;
    } cases[] = {
        // FIPS 180-2, appendix B.1 and B.2, and the empty message.
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        // B.3: a million times "a".
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Streaming the size, not the input, keeps the million-byte case's failure message short.
    for (const auto& c : cases) EXPECT_EQ(HexOf(c.input), c.hex) << c.input.size();
}

TEST(Sha256, PrefixesAgreeWithSha256sumFedWholeAndInPieces) {
    const std::string pattern = testsupport::ReadWholeFile(
        testsupport::Join(testsupport::FixturePath("sfxpack"), "sha256-pattern.bin"));
    std::istringstream lines(testsupport::ReadWholeFile(
        testsupport::Join(testsupport::FixturePath("sfxpack"), "sha256-prefixes.txt")));
    std::size_t length = 0;
    std::string expected;
    int checked = 0;
    // Reads pairs of a prefix length and its expected hex digest until the fixture runs out or a
    // line fails to parse.
    while (lines >> length >> expected) {
        // Stops this test before reading past the pattern if the fixture lists a longer prefix.
        ASSERT_LE(length, pattern.size());
        EXPECT_EQ(DigestToHex(Sha256Of(pattern.data(), length)), expected) << length;
        // Pieces of 1, 2, ... 70 bytes in turn cross every block boundary at every offset.
        Sha256 hash;
        std::size_t fed = 0;
        // piece % 70 + 1 wraps 70 back to 1; one full cycle feeds 2485 bytes, not a multiple of
        // 64, so later cycles start at shifted offsets within a block.
        for (std::size_t piece = 1; fed < length; piece = piece % 70 + 1) {
            const std::size_t now = std::min(piece, length - fed);
            hash.Update(pattern.data() + fed, now);
            fed += now;
        }
        EXPECT_EQ(DigestToHex(hash.Finish()), expected) << length << " in pieces";
        // Finishing starts a new message.
        EXPECT_EQ(DigestToHex(hash.Finish()),
                  "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        ++checked;
    }
    // Guards against a short or unreadable fixture letting the loop check nothing and still pass.
    EXPECT_EQ(checked, 18);
}

TEST(EntryDigest, FoundAmongOtherFieldsAndNeverPastTheEnd) {
    const Sha256::Digest digest = Sha256Of("x", 1);
    const std::string field = EntryDigestField(digest);
    // 36 bytes: a 4-byte header of a 2-byte id and a 2-byte length, then the 32-byte digest.
    ASSERT_EQ(field.size(), 36u);
    // Header "UT" with a little-endian length of 5, followed by exactly 5 data bytes.
    const std::string other = std::string("UT\x05\x00", 4) + "12345";  // extended time, 5 bytes
    auto find = [](const std::string& extra) {
        return FindEntryDigest(reinterpret_cast<const unsigned char*>(extra.data()), extra.size());
    };
    const struct {
        const char* what;
        std::string extra;
        bool found;
    } cases[] = {
        {"alone", field, true},
        {"after another field", other + field, true},
        {"before another field", field + other, true},
        {"none", other, false},
        {"empty", "", false},
        {"cut short", field.substr(0, 35), false},
        {"another length", std::string("\x53\x36\x10\x00", 4) + std::string(16, 'x'), false},
        {"a field running past the end", std::string("UT\x40\x00", 4) + field, false},
    };
    for (const auto& c : cases) {
        const std::optional<Sha256::Digest> found = find(c.extra);
        EXPECT_EQ(found.has_value(), c.found) << c.what;
        // Dereferences only when both agree a digest is there, so a mismatch already reported
        // above cannot dereference an empty optional.
        if (found && c.found) {
            EXPECT_EQ(*found, digest) << c.what;
        }
    }
}

}  // namespace
