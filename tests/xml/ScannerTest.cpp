// ScanNode on single nodes: type, length, empty mark, name or message.
#include <gtest/gtest.h>

#include "xml/XmlReader.h"

namespace {

struct ScanCase {
    const char* text;
    int type;
    int length;
    bool isEmpty;
    const char* nodeText;
};

const ScanCase kScanCases[] = {
    {"<a>", kNodeElement, 3, false, "a"},
    {"<a/>x", kNodeElement, 4, true, "a"},
    {"<a b=\"c\" />", kNodeElement, 11, true, "a"},
    {"<a b=c/>", kNodeElement, 8, false, "a"},
    {"<a\tb='>'>", kNodeElement, 9, false, "a"},
    {"<a<b>", kNodeElement, 5, false, "a<b"},
    {"text<a>", kNodeText, 4, false, ""},
    {"a>b", kNodeText, 2, false, ""},  // a text node also ends at '>'
    {" \t\r\n<a>", kNodeWhiteSpace, 4, false, ""},
    {"  x <a>", kNodeText, 4, false, ""},
    {"   ", kNodeWhiteSpace, 3, false, ""},
    {"<![CDATA[x]]>y", kNodeCData, 13, false, ""},
    {"<![CDATA[a>]>]]>", kNodeCData, 16, false, ""},
    {"<?pi x?>", kNodeProcessingInstruction, 8, false, "pi"},
    {"<!-- c -->", kNodeComment, 10, false, ""},
    {"<!-- -> -->", kNodeComment, 11, false, ""},
    {"<!-->", kNodeComment, 5, false, ""},
    {"<!DOCTYPE a [<!ELEMENT a ANY><!-- > -->]>x", kNodeDeclaration, 41, false, ""},
    {"<!ATTLIST a b CDATA \"x>\">", kNodeDeclaration, 25, false, ""},
    {"<1>", kNodeFailed, 3, false, "Incorrect tag name character at offset 0"},
    {"<1 a='<'", kNodeFailed, 6, false, "Incorrect tag name character at offset 0"},
    {"<?>", kNodeFailed, 3, false, "Processing instruction at offset 0 unterminated"},
    {"<", kNodeFailed, 1, false, "tag at offset 0 unterminated"},
    {"", kNodeEndOfDocument, 0, false, ""},
};

TEST(XmlScanner, OneNode) {
    for (const ScanCase& c : kScanCases) {
        SCOPED_TRACE(c.text);
        CXmlReader reader;
        reader.SetDocument(c.text);
        NameToken token;
        XmlNode node;
        EXPECT_EQ(reader.ScanNode(token, node), c.type);
        EXPECT_EQ(node.type, c.type);
        EXPECT_EQ(node.start, 0);
        EXPECT_EQ(node.length, c.length);
        EXPECT_EQ(token.next, c.length);
        EXPECT_EQ(node.isEmpty, c.isEmpty);
        EXPECT_EQ(node.text, c.nodeText);
    }
}

TEST(XmlScanner, EndTagNameGoesIntoTheToken) {
    CXmlReader reader;
    reader.SetDocument("<ab></ab  >");
    NameToken token;
    XmlNode node;
    ASSERT_EQ(reader.ScanNode(token, node), kNodeElement);
    ASSERT_EQ(reader.ScanNode(token, node), kNodeEndTag);
    EXPECT_EQ(node.start, 4);
    EXPECT_EQ(node.length, 7);
    EXPECT_EQ(token.first, 6);
    EXPECT_EQ(token.last, 7);
    EXPECT_EQ(reader.ScanNode(token, node), kNodeEndOfDocument);
    EXPECT_EQ(node.length, 0);
}

}  // namespace
