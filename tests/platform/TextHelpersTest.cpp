// The small text helpers every room shares: hexadecimal digits and the ASCII case fold.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

TEST(TextHelpersTest, HexDigitsTwoPerByteInEitherCase) {
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(platform::HexDigits(bytes, sizeof bytes), "000fa5ff");
    EXPECT_EQ(platform::HexDigits(bytes, sizeof bytes, true), "000FA5FF");
    EXPECT_EQ(platform::HexDigits(bytes, 0), "");
}

TEST(TextHelpersTest, LowerCaseTouchesOnlyAsciiLetters) {
    const std::string text = "AZaz09@[`{\xC3\x84\xC3\xA4";  // ends with U+00C4 U+00E4 in UTF-8
    std::string folded;
    for (char c : text) folded += platform::ToLowerAscii(c);
    EXPECT_EQ(folded, "azaz09@[`{\xC3\x84\xC3\xA4");
}
