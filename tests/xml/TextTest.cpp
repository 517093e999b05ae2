// Element text: entities, character references, CDATA sections and mixed content.
#include <gtest/gtest.h>

#include <string>

#include "xml/XmlReader.h"

namespace {

std::string TitleText(const std::string& element) {
    CXmlReader reader;
    reader.SetDocument("<VQ_ZCD>" + element + "</VQ_ZCD>");
    reader.FindMainElement("VQ_ZCD");
    return reader.FindChildElement("Title") ? reader.GetChildText() : "<not found>";
}

struct TextCase {
    const char* element;
    const char* text;
};

const TextCase kTextCases[] = {
    {"<Title>a &amp; b</Title>", "a & b"},
    {"<Title>&lt;&gt;&apos;&quot;</Title>", "<>'\""},
    {"<Title>&#65;&#x41;</Title>", "AA"},
    {"<Title>&#X41;</Title>", "&#X41;"},            // upper-case X is base 10: reads 0
    {"<Title>&#8364;</Title>", "&#8364;"},          // no single-byte character
    {"<Title>&#12345678;</Title>", "&#12345678;"},  // more than seven digits
    {"<Title>&#0000065;</Title>", "A"},             // seven digits still work
    {"<Title>&#0;</Title>", "&#0;"},
    {"<Title>&#-65;</Title>", "&#-65;"},
    {"<Title>&# 65;</Title>", "A"},
    {"<Title>&#x0x41;</Title>", "A"},
    {"<Title>&#65x;</Title>", "A"},  // reading stops at the first non-digit
    {"<Title>&#233;</Title>", "\xE9"},
    {"<Title>&#65</Title>", "&#65"},
    {"<Title>&unknown; & &amp</Title>", "&unknown; & &amp"},
    {"<Title>&AMP;</Title>", "&AMP;"},
    {"<Title>&lt</Title>", "&lt"},
    {"<Title> a.exe </Title>", " a.exe "},
    {"<Title><![CDATA[x&amp;y]]></Title>", "x&amp;y"},
    {"<Title>a<![CDATA[<b>]]>c</Title>", "a<b>c"},
    {"<Title>a<!-- c -->b</Title>", "ab"},
    {"<Title>a<?pi x?>&amp;b</Title>", "a&b"},
    {"<Title> <!-- c --> <!-- d --> x</Title>", " x"},
    {"<Title>1 > 0</Title>", "1 > 0"},
    {"<Title/>", ""},
    {"<Title></Title>", ""},
    {"<Title>x<c/>y</Title>", ""},
    {"<Title>\r\n</Title>", "\r\n"},
};

TEST(XmlText, DecodedElementText) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.element);
        EXPECT_EQ(TitleText(c.element), c.text);
    }
}

TEST(XmlText, NotEndedElementHasNoText) {
    CXmlReader reader;
    reader.SetDocument("<r><Title>x<b></r>");
    reader.FindMainElement("r");
    ASSERT_TRUE(reader.FindChildElement("Title"));
    EXPECT_EQ(reader.GetChildText(), "");
}

TEST(XmlText, EndTagLongerThanItsTenBitField) {
    // The record keeps only the low 10 bits of an end tag's length; the text stays right.
    EXPECT_EQ(TitleText("<Title>abc</Title" + std::string(2000, ' ') + ">"), "abc");
}

TEST(XmlText, ReferenceMayEndAfterTheDecodedRun) {
    // The ';' is looked for past the run's end, in the bytes that follow in the text.
    const std::string text = "&#6</T>;";
    EXPECT_EQ(CXmlReader::DecodeText(text.c_str(), 3), "\x06");
    // ... but never past the terminating NUL.
    const std::string shortText = "&#12";
    EXPECT_EQ(CXmlReader::DecodeText(shortText.c_str(), 4), "&#12");
    EXPECT_EQ(CXmlReader::DecodeText(nullptr, 4), "");
}

TEST(XmlText, DecodedTextIsNeverLonger) {
    const std::string inputs[] = {"&amp;&lt;&#65;", "&&&&", "&#;&#x;&;", "a&b;c", "&quot"};
    for (const std::string& input : inputs)
        EXPECT_LE(CXmlReader::DecodeText(input.c_str(), static_cast<int>(input.size())).size(),
                  input.size())
            << input;
}

}  // namespace
