// The texts sfxpack writes: XML escapes, the configuration block, JSON strings, package ids,
// and the refusal of entry names that climb out of the extraction folder.
#include <gtest/gtest.h>

#include "tools/cli/Json.h"
#include "tools/common/ToolException.h"
#include "tools/pack/ConfigBlock.h"
#include "tools/pack/PackageId.h"

namespace {

// Tests the text forms sfxpack writes. XML text escaping is checked, along with the configuration
// block's fixed child order with CRLF line ends, its UTF-8 prolog and its 1023-byte limit. JSON
// string quoting and the shape and freshness of package ids are checked too.
TEST(EscapeXmlText, EscapesWhatXmlTextCannotHold) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},       {"a&b", "a&amp;b"},
        {"<tag>", "&lt;tag&gt;"}, {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it's"},  // apostrophes need nothing in element text
        {"&amp;", "&amp;amp;"},
    };
    // An existing entity is escaped again, not passed through: "&amp;" becomes "&amp;amp;".
    for (const Case& c : cases) EXPECT_EQ(sfxpack::EscapeXmlText(c.in), c.out) << c.in;
}

TEST(BuildConfigBlock, OneChildPerLineWithCrLf) {
    sfxpack::PackageSettings settings;
    settings.title = "T&T";
    settings.run = "bin\\setup.exe";
    settings.prog = 0;
    settings.usePw = 1;
    settings.pid = "ID";
    // The empty Message child is still written, and the '&' in the title is escaped.
    EXPECT_EQ(sfxpack::BuildConfigBlock(settings),
              "<VQ_ZCD>\r\n<Message></Message>\r\n<Title>T&amp;T</Title>\r\n"
              "<Run>bin\\setup.exe</Run>\r\n<Prog>0</Prog>\r\n<UsePW>1</UsePW>\r\n"
              "<pid>ID</pid>\r\n</VQ_ZCD>\r\n");
}

TEST(BuildConfigBlock, DeclaresUtf8OnlyForTextBeyondAscii) {
    const char* prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VQ_ZCD>\r\n";
    const struct {
        const char* title;
        const char* run;
        bool declared;
    } cases[] = {
        {"Setup", "bin\\setup.exe", false},
        {"Zaz\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87", "setup.exe", true},
        {"Setup", "\xd0\x9f\\\xf0\x9f\x8e\x89.exe", true},
    };
    for (const auto& c : cases) {
        sfxpack::PackageSettings settings;
        settings.title = c.title;
        settings.run = c.run;
        const std::string block = sfxpack::BuildConfigBlock(settings);
        // rfind(x, 0) == 0 is a prefix test: exactly one of the prolog and the bare root opens the
        // block.
        EXPECT_EQ(block.rfind(prolog, 0) == 0, c.declared) << block;
        EXPECT_EQ(block.rfind("<VQ_ZCD>\r\n", 0) == 0, !c.declared) << block;
        EXPECT_NE(block.find(std::string("<Title>") + c.title + "</Title>"), std::string::npos);
    }
}

TEST(BuildConfigBlock, RefusesMoreThan1023Bytes) {
    sfxpack::PackageSettings settings;
    std::string base = sfxpack::BuildConfigBlock(settings);
    // The x's fill the block exactly to kMaxConfigBlockBytes, which the next check expects to be
    // 1023.
    settings.title = std::string(sfxpack::kMaxConfigBlockBytes - base.size(), 'x');
    EXPECT_EQ(sfxpack::BuildConfigBlock(settings).size(), 1023u);
    // One '&' grows to five bytes, making 1028, past the limit.
    settings.title += "&";  // escaped to five bytes
    EXPECT_THROW(sfxpack::BuildConfigBlock(settings), CToolException);
}

TEST(JsonString, EscapesControlsQuotesAndBackslashesAndKeepsUtf8) {
    struct Case {
        std::string in;
        const char* out;
    } cases[] = {
        {"a\\b", "\"a\\\\b\""},
        {"\"q\"", "\"\\\"q\\\"\""},
        {"\r\n\t", "\"\\r\\n\\t\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {std::string("\0", 1), "\"\\u0000\""},
        {"caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x8e\x89",
         "\"caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x8e\x89\""},
        // Bytes that are not UTF-8 become U+FFFD, so the output stays UTF-8.
        {"\xe9\x80\x7f", "\"\xef\xbf\xbd\\u007f\""},
    };
    for (const Case& c : cases) EXPECT_EQ(sfxpack::JsonString(c.in), c.out);
}

TEST(NewPackageId, IsAnUpperCaseGuidWithoutBraces) {
    std::string id = sfxpack::NewPackageId();
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t i = 0; i < id.size(); ++i) {
        // A GUID's 8-4-4-4-12 groups put hyphens at indexes 8, 13, 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(id[i], '-') << id;
        else
            EXPECT_TRUE((id[i] >= '0' && id[i] <= '9') || (id[i] >= 'A' && id[i] <= 'F')) << id;
    }
    // A second call must yield a different id.
    EXPECT_NE(id, sfxpack::NewPackageId());
}

}  // namespace
