// Stored entry names decoded to UTF-8, and the guards judging the decoded name.
#include <gtest/gtest.h>

#include <string>

#include "platform/Unicode.h"
#include "zip/archive/ZipArchive.h"
#include "zip/format/ZipEntryName.h"

namespace {

using zipname::DecodeEntryName;
using zipname::kFlagUtf8Name;

constexpr int kUnix = 3;

TEST(ZipEntryName, Utf8FlagWinsOverTheSystem) {
    const struct {
        std::string stored;
        int system;
        std::string decoded;
    } cases[] = {
        {"caf\xC3\xA9.txt", 0, "caf\xC3\xA9.txt"},
        {"\xD0\x9F\xD1\x80\xD0\xB8/\xE6\xBC\xA2\xE5\xAD\x97.txt", kUnix,
         "\xD0\x9F\xD1\x80\xD0\xB8\\\xE6\xBC\xA2\xE5\xAD\x97.txt"},
        {"dir/\xF0\x9F\x8E\x89", 0, "dir\\\xF0\x9F\x8E\x89"},
        // Overlong forms of "/" and "." and a cut-off sequence become U+FFFD, never ASCII.
        {"a\xC0\xAF..\xC0\xAE\xC0\xAE", 0,
         "a\xEF\xBF\xBD\xEF\xBF\xBD.."
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"x\xE6\xBC", kUnix, "x\xEF\xBF\xBD"},
        {"plain/name.txt", 0, "plain\\name.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeEntryName(c.stored, kFlagUtf8Name, c.system), c.decoded) << c.stored;
}

TEST(ZipEntryName, WithoutTheFlagSystemZeroIsOemAndOthersAnsi) {
    const std::string stored = "caf\x82/\xE2\x95.txt";  // cp437: "café/Γ╕.txt"
    std::string oem = platform::OemToUtf8(stored), ansi = platform::AnsiToUtf8(stored);
    for (std::string* name : {&oem, &ansi})
        for (char& c : *name)
            if (c == '/') c = '\\';
    EXPECT_EQ(DecodeEntryName(stored, 0, 0), oem);
    EXPECT_EQ(DecodeEntryName(stored, 0, kUnix), ansi);
    EXPECT_EQ(DecodeEntryName(stored, 0x0008, 11), ansi);  // other flags change nothing
    EXPECT_TRUE(platform::IsValidUtf8(DecodeEntryName(stored, 0, 0)));
    // ASCII names are the same however they are read.
    EXPECT_EQ(DecodeEntryName("a/b.txt", 0, 0), "a\\b.txt");
    EXPECT_EQ(DecodeEntryName("a/b.txt", 0, kUnix), "a\\b.txt");
}

TEST(ZipEntryName, GuardsJudgeTheDecodedName) {
    CZipArchive archive;
    const struct {
        std::string stored;
        bool inside;
    } cases[] = {
        {"\xE3\x81\x81/../../escaped.txt", false},  // "ぁ": its bytes are lead bytes in cp932
        {"\xE3\x81\x81/../x.txt", false},
        {"\xE6\xBC\xA2/\xE5\xAD\x97/file.txt", true},
        {"\xD0\x9F/CON.txt", false},
        {"\xD0\x9F/CON\xD0\x9F.txt", true},
        {"\xF0\x9F\x8E\x89:stream", false},
        {"\xF0\x9F\x8E\x89\xC0\xAF..\xC0\xAF..\xC0\xAFx", true},  // overlong "/" is no separator
    };
    for (const auto& c : cases)
        EXPECT_EQ(archive.StaysInsideTarget(DecodeEntryName(c.stored, kFlagUtf8Name, kUnix)),
                  c.inside)
            << c.stored;
}

}  // namespace
