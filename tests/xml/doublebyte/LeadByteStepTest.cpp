// The scanner under a double-byte code page: a lead byte takes the next byte in a block read in
// the ANSI code page.
#include <gtest/gtest.h>

#include "xml/XmlReader.h"

namespace {

// Without this code page in effect the differential test in this binary would prove nothing new.
TEST(XmlScannerDoubleByte, LeadByteTakesTheNextByte) {
    CXmlReader reader;
    reader.SetDocument("<?p\x81?>");
    NameToken token;
    XmlNode node;
    // The '?' is the trail byte of a double-byte character, so "?>" does not close the instruction.
    EXPECT_EQ(reader.ScanNode(token, node), kNodeFailed);
    EXPECT_EQ(node.text, "Processing instruction at offset 0 unterminated");
}

}  // namespace
