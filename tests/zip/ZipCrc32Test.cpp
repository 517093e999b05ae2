// The folded CRC against zlib's table walk: every length around the folding's steps, unaligned
// starts, running values carried over from earlier blocks, and the standard check value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "zip/format/ZipCrc32.h"

namespace {

std::vector<unsigned char> RandomBytes(std::size_t count) {
    std::mt19937 random(2026);
    std::vector<unsigned char> bytes(count);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

TEST(ZipCrc32Test, CheckValueOfTheDigits) {
    const char digits[] = "123456789";
    EXPECT_EQ(ZipCrc32(0, digits, 9), 0xCBF43926u);
    // The same nine bytes at the end of a block long enough to be folded.
    std::vector<unsigned char> block(1000, 0);
    const std::uint32_t zeros = ZipCrc32Table(0, block.data(), block.size());
    EXPECT_EQ(ZipCrc32(zeros, digits, 9), ZipCrc32Table(zeros, digits, 9));
}

TEST(ZipCrc32Test, MatchesTheTableWalkForLengthsStartsAndRunningValues) {
    const std::vector<unsigned char> bytes = RandomBytes(70000);
    const std::size_t lengths[] = {0,   1,   15,  16,  63,   64,   65,    255,   256,  257,
                                   271, 319, 320, 321, 1000, 4096, 65535, 65536, 69990};
    const std::uint32_t running[] = {0, 1, 0x12345678u, 0xFFFFFFFFu};
    for (std::size_t start = 0; start < 8; start += 3)
        for (const std::size_t length : lengths)
            for (const std::uint32_t before : running)
                EXPECT_EQ(ZipCrc32(before, bytes.data() + start, length),
                          ZipCrc32Table(before, bytes.data() + start, length))
                    << "start " << start << ", length " << length << ", running " << before;
}

TEST(ZipCrc32Test, BlocksInAnyCutGiveTheWholeDataCrc) {
    const std::vector<unsigned char> bytes = RandomBytes(200000);
    const std::uint32_t whole = ZipCrc32Table(0, bytes.data(), bytes.size());
    for (const std::size_t cut : {1u, 300u, 65536u, 131073u}) {
        std::uint32_t crc = 0;
        for (std::size_t at = 0; at < bytes.size(); at += cut)
            crc = ZipCrc32(crc, bytes.data() + at, std::min(cut, bytes.size() - at));
        EXPECT_EQ(crc, whole) << "blocks of " << cut;
    }
}

}  // namespace
