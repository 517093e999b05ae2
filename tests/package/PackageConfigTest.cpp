// The configuration keys: defaults, number reading, the popup setting and the archive password.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "package/PackageConfig.h"

namespace {

// Wraps the children in the VQ_ZCD root with the same CRLF line ends as a packaged block, so each
// case only has to state its children.
std::string Block(const std::string& children) {
    return "<VQ_ZCD>\r\n" + children + "</VQ_ZCD>\r\n";
}

// The cases follow C's atoi: leading whitespace is skipped, one sign is allowed, and digits are
// read up to the first non-digit. So " - 5" gives 0 because a blank follows the sign, "0x10" stops
// at the x, and values out of range are clamped to INT_MAX or INT_MIN instead of wrapping.
TEST(PackageConfig, AtoiLikeReading) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"0", 0},
        {"", 0},
        {"abc", 0},
        {"1", 1},
        {"  2", 2},
        {"-3", -3},
        {"+4", 4},
        {"\t\r\n5x", 5},
        {" - 5", 0},
        {"7 8", 7},
        {"0x10", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(AtoiLike(c.text), c.value) << '"' << c.text << '"';
}

// A Prog child that is present but empty or not numeric reads as 0, not as the default. The
// default comes only when a well-formed VQ_ZCD root has no direct Prog child; one nested in Group
// does not count.
TEST(PackageConfig, ProgressSetting) {
    const struct {
        std::string block;
        int value;
    } cases[] = {
        {Block("<Prog>0</Prog>\r\n"), 0},
        {Block("<Prog/>\r\n"), 0},
        {Block("<Prog></Prog>\r\n"), 0},
        {Block("<Prog>abc</Prog>\r\n"), 0},
        {Block("<Prog>1</Prog>\r\n"), 1},
        {Block("<Prog>  2</Prog>\r\n"), 2},
        {Block("<Message>0</Message>\r\n"), kDefaultProgressSetting},  // missing Prog
        {Block("<Prog>0</Prog><Prog>1</Prog>"), 0},                    // the first one counts
        {Block("<Group><Prog>0</Prog></Group>"), kDefaultProgressSetting},
        {"<Other><Prog>0</Prog></Other>", kDefaultProgressSetting},  // wrong root
        {"<VQ_ZCD><Prog>0</Prog>", kDefaultProgressSetting},         // not well formed
        {"", kDefaultProgressSetting},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadProgressSetting(c.block), c.value) << c.block;
}

// Both orders give the same settings, so keys are found by name, not by position. The blank before
// UsePW's 1 shows that it goes through the atoi-like reading, and &amp; in Title is decoded.
TEST(PackageConfig, RunSettingsInAnyOrder) {
    const std::string forward = Block(
        "<Message></Message>\r\n<Title>Setup &amp; go</Title>\r\n<Run>bin\\setup.exe</Run>\r\n"
        "<Prog>1</Prog>\r\n<UsePW>1</UsePW>\r\n<pid>6F9619FF-8B86-D011-B42D-00C04FC964FF</"
        "pid>\r\n");
    const std::string backward = Block(
        "<pid>6F9619FF-8B86-D011-B42D-00C04FC964FF</pid><UsePW> 1</UsePW><Prog>1</Prog>"
        "<Run>bin\\setup.exe</Run><Title>Setup &amp; go</Title><Message>anything</Message>");
    for (const std::string& block : {forward, backward}) {
        SCOPED_TRACE(block);
        const RunSettings settings = ReadRunSettings(block);
        EXPECT_EQ(settings.run, "bin\\setup.exe");
        EXPECT_EQ(settings.title, "Setup & go");
        EXPECT_EQ(settings.usePassword, 1);
        EXPECT_TRUE(settings.hasPackageId);
        EXPECT_EQ(settings.packageId, "6F9619FF-8B86-D011-B42D-00C04FC964FF");
        // The password comes from the pid alone, so both blocks, which share one pid, give the
        // same value.
        EXPECT_EQ(settings.archivePassword, "be50b7755d11b564911102aac85807c7");
    }
}

TEST(PackageConfig, RunSettingsDefaults) {
    // Empty text, a root without these keys, a root with only Prog, a cut-off block and a wrong
    // root all give empty strings, zero and no package id.
    for (const std::string& block :
         {std::string(), Block(""), Block("<Prog>0</Prog>"), std::string("<VQ_ZCD><Run>a</Run>"),
          std::string("<Other><Run>a</Run><pid>x</pid></Other>")}) {
        SCOPED_TRACE(block);
        const RunSettings settings = ReadRunSettings(block);
        EXPECT_EQ(settings.run, "");
        EXPECT_EQ(settings.title, "");
        EXPECT_EQ(settings.usePassword, 0);
        EXPECT_FALSE(settings.hasPackageId);
        EXPECT_EQ(settings.archivePassword, "");
    }
    // A UsePW value that is not numeric reads as 0 under the atoi-like rule, the same as an absent
    // key.
    EXPECT_EQ(ReadRunSettings(Block("<UsePW>yes</UsePW>")).usePassword, 0);
    // Only text that does not parse marks the package damaged; no text or another root does not.
    const struct {
        std::string block;
        bool damaged;
    } cases[] = {
        {"", false},
        {Block("<Run>a</Run>"), false},
        {"<Other><Run>a</Run></Other>", false},
        {"<VQ_ZCD><Run>a</Run>", true},
        {"<VQ_ZCD><Run>a</Run ></Ru></VQ_ZCD>", true},
        {"not markup <", true},
    };
    // The damaged flag tells text that does not parse apart from a block that is missing or has
    // another root, although both give the same default values.
    for (const auto& c : cases) EXPECT_EQ(ReadRunSettings(c.block).damaged, c.damaged) << c.block;
}

// Only the exact value "user" asks for the cache; anything else is today's run.
TEST(PackageConfig, CacheSetting) {
    const struct {
        std::string children;
        bool cache;
    } cases[] = {
        {"<Cache>user</Cache>", true},
        {"<Prog>0</Prog><Cache>user</Cache><Run>a</Run>", true},
        {"", false},
        {"<Cache></Cache>", false},
        {"<Cache>User</Cache>", false},   // letter case counts, as for every value
        {"<Cache> user</Cache>", false},  // not trimmed
        {"<Cache>machine</Cache>", false},
        {"<cache>user</cache>", false},  // key names compare with their case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children);
        EXPECT_EQ(ReadRunSettings(Block(c.children)).cacheForUser, c.cache);
    }
    // An unclosed root drops even the exact value "user", since nothing is read from a block that
    // does not parse.
    EXPECT_FALSE(ReadRunSettings("<VQ_ZCD><Cache>user</Cache>").cacheForUser);  // not well formed
}

// Entities and character references are decoded before hashing, so &amp; and &#38; give one
// password, and a trailing blank gives another. An empty pid and a pid holding only a child
// element give the same password, and hasPackageId stays true for both.
TEST(PackageConfig, PasswordOfThePackageId) {
    const struct {
        const char* pid;
        const char* password;
    } cases[] = {
        {"<pid>a&amp;b</pid>", "b96e7bda9c9feee3259b177bd456b0a5"},  // hashed after decoding
        {"<pid>a&#38;b</pid>", "b96e7bda9c9feee3259b177bd456b0a5"},
        {"<pid>a&amp;b </pid>", "5b181c70df9a867ae5d6e406690adfe6"},  // not trimmed
        {"<pid>&#65;&quot;</pid>", "8ab1263430d38263fe018013c88aeb68"},
        {"<pid/>", "d41d8cd98f00b204e9800998ecf8427e"},
        {"<pid><x/>abc</pid>", "d41d8cd98f00b204e9800998ecf8427e"},  // child elements: no text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pid);
        const RunSettings settings = ReadRunSettings(Block(c.pid));
        EXPECT_TRUE(settings.hasPackageId);
        EXPECT_EQ(settings.archivePassword, c.password);
    }
}

// For an empty pid, a one-character pid and one of 300 characters alike, the result is 32
// lowercase hex digits, and a second call returns the same text.
TEST(PackageConfig, PasswordIsAlways32LowercaseHexDigits) {
    for (const std::string& pid : {std::string(), std::string("x"), std::string(300, 'Q')}) {
        const std::string password = ArchivePasswordOf(pid);
        EXPECT_EQ(password.size(), 32u);
        EXPECT_EQ(password.find_first_not_of("0123456789abcdef"), std::string::npos) << password;
        EXPECT_EQ(ArchivePasswordOf(pid), password);
    }
}

// Without an encoding declaration, the raw bytes and the bytes from references are taken in the
// ANSI code page and converted to UTF-8. With a UTF-8 declaration the bytes are kept as they are,
// and a reference's lone byte becomes the replacement character. A declaration without an encoding
// is treated like no declaration.
TEST(PackageConfig, TitleAndRunBecomeUtf8AsTheBlockDeclares) {
    const std::string utf8Prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const struct {
        std::string block;
        const char* title;
        const char* run;
    } cases[] = {
        // Without the declaration the values are in the ANSI code page (1252 here and under
        // Wine; Latin-1 on POSIX), entities and references giving bytes.
        {Block("<Title>caf\xe9</Title><Run>d\xe9j\xe0\\a.exe</Run>"), "caf\xc3\xa9",
         "d\xc3\xa9j\xc3\xa0\\a.exe"},
        {Block("<Title>caf&#233; &amp; co</Title><Run>x.exe</Run>"), "caf\xc3\xa9 & co", "x.exe"},
        {utf8Prolog +
             Block(
                 "<Title>Zaz\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \xe6\xbc\xa2 \xf0\x9f\x8e\x89</Title>"
                 "<Run>\xd0\x9f\\\xe6\xbc\xa2.exe</Run>"),
         "Zaz\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \xe6\xbc\xa2 \xf0\x9f\x8e\x89",
         "\xd0\x9f\\\xe6\xbc\xa2.exe"},
        // A reference's single byte is no UTF-8 character.
        {utf8Prolog + Block("<Title>caf&#233;</Title>"), "caf\xef\xbf\xbd", ""},
        {"<?xml version=\"1.0\"?>\r\n" + Block("<Title>\xe6</Title>"), "\xc3\xa6", ""},
    };
    for (const auto& c : cases) {
        const RunSettings settings = ReadRunSettings(c.block);
        EXPECT_EQ(settings.title, c.title) << c.block;
        EXPECT_EQ(settings.run, c.run) << c.block;
    }
}

// The pid is hashed as its raw bytes, not after any conversion to UTF-8. So the same bytes give
// one password under either prolog, and packageId keeps those raw bytes as well.
TEST(PackageConfig, PasswordDigestsThePidBytesWhateverTheEncoding) {
    const std::string pid = "id-\xe9";
    for (const std::string& prolog :
         {std::string(), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")}) {
        const RunSettings settings = ReadRunSettings(prolog + Block("<pid>" + pid + "</pid>"));
        EXPECT_EQ(settings.packageId, pid);
        // The MD5 digest of the bytes 69 64 2D E9.
        EXPECT_EQ(settings.archivePassword, "2920774939a46f52c3afaa87bc27b812");
    }
}

}  // namespace
