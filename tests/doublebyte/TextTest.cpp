// Stepping and searching under a double-byte code page: stored ANSI bytes take a lead byte and its
// trail as one character, the product's UTF-8 text goes byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace {

using platform::StoredEncoding;

TEST(TextUnderDoubleByte, CharLengthByEncoding) {
    const struct {
        const char* text;
        std::size_t ansi;
        std::size_t utf8;
    } cases[] = {
        {"\x95\x5c", 2, 1},  // 表 in Shift JIS: the trail byte is a backslash
        {"\x9a<", 2, 1},     // the last byte of 設定 in UTF-8, then markup
        {"\x81", 1, 1},      // a lead byte before the end of the text
        {"\xa8\\", 1, 1},    // not a lead byte in 932
        {"a\\", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::CharLength(c.text, StoredEncoding::kAnsi), c.ansi) << c.text;
        EXPECT_EQ(platform::CharLength(c.text, StoredEncoding::kUtf8), c.utf8) << c.text;
    }
}

// Paths and arguments are UTF-8 inside: a byte that would be a lead byte never hides a separator,
// and case folding reaches the ASCII letter after it.
TEST(TextUnderDoubleByte, Utf8SearchAndFoldingIgnoreLeadBytes) {
    const std::string setting = "\xe8\xa8\xad\xe5\xae\x9a";  // 設定, last byte 0x9A
    EXPECT_EQ(platform::FindLastChar("D:\\" + setting + "\\a", '\\'), 9u);
    EXPECT_EQ(platform::FindChar(setting + "\\a", '\\'), 6u);
    EXPECT_EQ(platform::FindChar(setting + "*", '*'), 6u);
    EXPECT_EQ(platform::CompareNoCase(setting + "A", setting + "a"), 0);
    EXPECT_NE(platform::CompareNoCase(setting + "A", setting + "b"), 0);
    EXPECT_EQ(platform::ToUpperAscii("/t:" + setting + "x"), "/T:" + setting + "X");
}

}  // namespace
