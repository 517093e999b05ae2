// UTF-8 <-> UTF-16 at the platform's edge, malformed input included, and code page bytes.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "platform/Unicode.h"

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

// Each pair must convert exactly both ways and count as valid UTF-8. The empty string is included
// and must stay empty.
TEST(UnicodeTest, RoundTripsEveryKindOfCharacter) {
    const struct {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"plain\\path.txt", u"plain\\path.txt"},
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA", u"\u0141\u00F3d\u017A"},  // Łódź, 2-byte
        {"\xD0\x9E\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0", u"\u041E\u043B\u044C\u0433\u0430"},  // Ольга
        {"\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},  // 日本, 3-byte
        {"\xF0\x9F\x98\x80", u"\U0001F600"},            // 😀, a pair
        {"\xEF\xBF\xBD", u"\uFFFD"},                    // the replacement character itself is valid
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
        EXPECT_TRUE(platform::IsValidUtf8(c.utf8)) << c.utf8;
    }
}

// The counts follow the piece rule. "\xE6\x97" is the valid start of a three-byte sequence, so it
// yields one replacement before "z". In "\xE0\x80\xAF" the 0x80 cannot follow 0xE0, so each of the
// three bytes yields its own. A lone 0xC0 or 0xFF starts nothing and also yields one.
TEST(UnicodeTest, MalformedUtf8BecomesReplacementCharactersAndTheRestSurvives) {
    const struct {
        const char* utf8;
        std::u16string utf16;
        const char* covers;
    } cases[] = {
        {"a\x80z", u"a\uFFFDz", "a stray continuation byte"},
        {"a\xC5", u"a\uFFFD", "a sequence cut off by the end"},
        {"\xE6\x97z", u"\uFFFDz", "a sequence cut off by an ASCII byte: one for the piece"},
        {"\xC0\xAF", u"\uFFFD\uFFFD", "an overlong '/': no slash sneaks in"},
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", "an overlong three-byte '/'"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "an encoded surrogate"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", "beyond U+10FFFF"},
        {"\xFF\xFE", u"\uFFFD\uFFFD", "bytes that never start anything"},
        {"\xE9t\xE9", u"\uFFFDt\uFFFD", "Latin-1 bytes taken for UTF-8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.covers;
        // Anything that needed a replacement must also fail the validity check, so the two
        // functions agree.
        EXPECT_FALSE(platform::IsValidUtf8(c.utf8)) << c.covers;
    }
}

// A high surrogate followed by a plain character, a lone low surrogate, and a high surrogate at
// the end each become the three-byte encoding of U+FFFD. The character after the bad one is kept.
TEST(UnicodeTest, UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a") + char16_t(0xD83D) + u"b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDE00))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD83D))), "\xEF\xBF\xBD");
}

TEST(UnicodeTest, CodePageBytesBecomeUtf8) {
    // Under Wine and on a Western Windows the ANSI code page is 1252 and the OEM one 437 or 850;
    // natively the bytes are taken as Latin-1 unless they are UTF-8 already.
    EXPECT_EQ(platform::AnsiToUtf8("plain.txt"), "plain.txt");
    EXPECT_EQ(platform::AnsiToUtf8(""), "");
    EXPECT_EQ(platform::AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");  // é in 1252 and Latin-1
    EXPECT_EQ(platform::OemToUtf8("plain.txt"), "plain.txt");
    // Only validity is checked here, not the exact characters, because these bytes map differently
    // between the OEM code pages in use.
    EXPECT_TRUE(platform::IsValidUtf8(platform::OemToUtf8("\x81\x82\xFF")));
    // Two bytes is one character below U+0800 in UTF-8, whichever code page or Latin-1 reading
    // applies.
    EXPECT_EQ(platform::OemToUtf8("\x81").size(), 2u);  // one character either way (ü in 437/850)
#ifndef _WIN32
    EXPECT_EQ(platform::AnsiToUtf8("\xC5\x81\xC3\xB3\x64\xC5\xBA"), "\xC5\x81\xC3\xB3\x64\xC5\xBA");
#endif
}

// Only the bytes 'a' to 'z' change. Every byte of a multibyte sequence stays as it is, while an
// ASCII letter between two such sequences is still raised, as the "d" in the second case shows.
TEST(TextTest, AsciiUpperCasingLeavesEveryMultibyteCharacterAlone) {
    const struct {
        const char *text, *upper;
    } cases[] = {
        {"/t:c:\\out", "/T:C:\\OUT"},
        {"/t:C:\\\xC5\x82\xC3\xB3\x64\xC5\xBA",
         "/T:C:\\\xC5\x82\xC3\xB3"
         "D\xC5\xBA"},  // łódź
        {"/s \xD0\xBE\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0",
         "/S \xD0\xBE\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0"},
        {"\xE6\x97\xA5\xE6\x9C\xAC/t:", "\xE6\x97\xA5\xE6\x9C\xAC/T:"},
        {"\xF0\x9F\x98\x80s", "\xF0\x9F\x98\x80S"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::ToUpperAscii(c.text), c.upper) << c.text;
}
