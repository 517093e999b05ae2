// The solid-group extra field of compact packages: found among other records, refused when its
// length or the records around it do not add up, and written as it is read.
#include <gtest/gtest.h>

#include <string>

#include "zip/format/ZipSolidField.h"

namespace {

using zipsolid::FindSolidPosition;

// One record: id, length, data.
std::string Record(std::uint16_t id, const std::string& data,
                   std::size_t declared = std::string::npos) {
    // The length normally matches the data, but a case may pass its own declared length to build a
    // record whose header claims more or fewer bytes than follow.
    const std::size_t length = declared == std::string::npos ? data.size() : declared;
    std::string out;
    // The id and then the length are each written as two bytes, low byte first.
    out += static_cast<char>(id & 0xFF);
    out += static_cast<char>(id >> 8);
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    return out + data;
}

// Eight bytes of field data: group 3 in the first four and position 7 in the last four, each low
// byte first.
const std::string kGroup3Position7("\x03\0\0\0\x07\0\0\0", 8);

struct FieldCase {
    const char* what;
    std::string extra;
    bool found;
    std::uint32_t group, position;
};

// The record with id 0x5A43 is the solid field; every other id must be stepped over by its
// declared length, and any mismatch between declared and actual lengths makes the search give
// nothing.
TEST(ZipSolidFieldTest, FindsTheFieldOrNothing) {
    const FieldCase cases[] = {
        {"the field alone", Record(0x5A43, kGroup3Position7), true, 3, 7},
        {"behind another record", Record(0x0001, "abcd") + Record(0x5A43, kGroup3Position7), true,
         3, 7},
        {"no extra field", "", false, 0, 0},
        {"only other records", Record(0x7075, "x") + Record(0x000A, "0123"), false, 0, 0},
        {"data one byte short", Record(0x5A43, kGroup3Position7.substr(0, 7)), false, 0, 0},
        {"data one byte long", Record(0x5A43, kGroup3Position7 + "x"), false, 0, 0},
        {"a record claiming more than there is", Record(0x0001, "ab", 200) + kGroup3Position7,
         false, 0, 0},
        {"the field cut short", Record(0x5A43, kGroup3Position7, 8).substr(0, 10), false, 0, 0},
        {"three stray bytes", std::string("\x43\x5A\x08", 3), false, 0, 0},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto where = FindSolidPosition(reinterpret_cast<const unsigned char*>(c.extra.data()),
                                             c.extra.size());
        // An ASSERT inside the loop ends the whole test on its first failure, so the cases after a
        // failing one are not checked.
        ASSERT_EQ(where.has_value(), c.found);
        if (!c.found) continue;
        EXPECT_EQ(where->group, c.group);
        EXPECT_EQ(where->position, c.position);
    }
}

TEST(ZipSolidFieldTest, WrittenFieldReadsBack) {
    std::string extra = Record(0x0001, "zz");
    zipsolid::AppendSolidField(extra, zipsolid::SolidPosition{0x01020304u, 65534u});
    // The first record takes six bytes (a four-byte header and "zz"), so what follows is only the
    // appended field: group 0x01020304 as bytes 04 03 02 01 and position 65534 as FE FF 00 00.
    EXPECT_EQ(extra.substr(4 + 2), Record(0x5A43, std::string("\x04\x03\x02\x01\xFE\xFF\0\0", 8)));
    const auto where =
        FindSolidPosition(reinterpret_cast<const unsigned char*>(extra.data()), extra.size());
    ASSERT_TRUE(where.has_value());
    EXPECT_EQ(where->group, 0x01020304u);
    EXPECT_EQ(where->position, 65534u);
}

}  // namespace
