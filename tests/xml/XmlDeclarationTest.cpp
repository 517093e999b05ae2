// The encoding a block's prolog declares.
#include <gtest/gtest.h>

#include <string>

#include "xml/XmlDeclaration.h"

namespace {

// The cases pair well-formed prologs (either quote style, any letter case in the value, spaces
// around "=" and before "?>", whitespace before the prolog) with near misses that must not count:
// a suffixed value, an unclosed quote, a longer attribute name, another processing instruction, a
// declaration after the root's start tag, text that only looks like the attribute, and an empty
// document.
TEST(XmlDeclaration, Utf8IsDeclaredOnlyByTheProlog) {
    const struct {
        const char* text;
        bool utf8;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VQ_ZCD></VQ_ZCD>", true},
        {"<?xml version='1.0' encoding='utf-8'?><VQ_ZCD/>", true},
        {"\r\n <?xml version=\"1.0\" encoding = \"Utf-8\" ?><VQ_ZCD/>", true},
        {"<?xml version=\"1.0\"?><VQ_ZCD/>", false},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><VQ_ZCD/>", false},
        {"<?xml version=\"1.0\" encoding=\"UTF-8x\"?><VQ_ZCD/>", false},
        {"<?xml version=\"1.0\" encoding=\"UTF-8?><VQ_ZCD/>", false},      // never closed
        {"<?xml version=\"1.0\" myencoding=\"UTF-8\"?><VQ_ZCD/>", false},  // another name
        {"<?xml-stylesheet encoding=\"UTF-8\"?><VQ_ZCD/>", false},
        {"<VQ_ZCD><?xml version=\"1.0\" encoding=\"UTF-8\"?></VQ_ZCD>", false},  // not the prolog
        {"<VQ_ZCD><Title>encoding=\"UTF-8\"</Title></VQ_ZCD>", false},
        {"", false},
    };
    // Streaming the case's text into the assertion names the failing document in the report.
    for (const auto& c : cases) EXPECT_EQ(DeclaresUtf8Encoding(c.text), c.utf8) << c.text;
}

}  // namespace
