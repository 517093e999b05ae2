// A double-byte code page for the scanner's tests: this lead-byte test replaces the platform's.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "xml/XmlReader.h"

namespace platform {

// Shift JIS lead bytes; the linker takes this definition before the platform library's.
bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0; }

}  // namespace platform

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
