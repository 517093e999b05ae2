// ScanNode on single nodes: type, length, empty mark, name or message.
#include <gtest/gtest.h>

#include "XmlCases.h"
#include "xml/XmlReader.h"

namespace {

// Scans each case's first node from a default token; afterwards the token must point just past the
// node.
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

// For "</ab  >" at offset 4, the token holds the name as the inclusive offsets 6 and 7; the next
// scan reaches the end and returns length 0.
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
