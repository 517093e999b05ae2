// The parser's outcome per document: well-formed flag, the one error text, elements created.
#include <gtest/gtest.h>

#include <string>

#include "XmlCases.h"
#include "xml/XmlReader.h"

namespace {

// Checks every field of each parse case on a fresh reader; SetDocument's result must also equal
// IsWellFormed.
TEST(XmlParser, OutcomePerDocument) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.document);
        CXmlReader reader;
        EXPECT_EQ(reader.SetDocument(c.document), c.wellFormed);
        EXPECT_EQ(reader.IsWellFormed(), c.wellFormed);
        EXPECT_EQ(reader.GetError(), c.error);
        EXPECT_EQ(reader.GetElementCount(), c.elements);
    }
}

// The cast selects the const char* overload; a null document keeps the "Empty document" error of a
// new reader.
TEST(XmlParser, NewReaderIsAnEmptyDocument) {
    CXmlReader reader;
    EXPECT_FALSE(reader.IsWellFormed());
    EXPECT_EQ(reader.GetError(), "Empty document");
    EXPECT_FALSE(reader.SetDocument(static_cast<const char*>(nullptr)));
    EXPECT_EQ(reader.GetError(), "Empty document");
}

// A well-formed document after an ill-formed one clears the error and leaves only one record after
// the document record, so index 2 is null.
TEST(XmlParser, NextDocumentReplacesIndexAndError) {
    CXmlReader reader;
    EXPECT_FALSE(reader.SetDocument("<a><b></a>"));
    EXPECT_TRUE(reader.SetDocument(std::string("<r/>")));
    EXPECT_EQ(reader.GetError(), "");
    EXPECT_EQ(reader.GetElementCount(), 1);
    EXPECT_EQ(reader.GetRecord(2), nullptr);
}

// Record 0 is the document: it spans all 10 bytes and is flagged ill-formed. The matched a spans 3
// + 3 + 4 bytes; b, which is not ended, keeps only its 3-byte start tag and sits at level 1 under
// a.
TEST(XmlParser, RecordsOfMatchedAndNotEndedElements) {
    CXmlReader reader;
    reader.SetDocument("<a><b></a>");
    const ElementRecord& document = *reader.GetRecord(0);
    EXPECT_EQ(document.length, 10);
    EXPECT_NE(document.levelAndFlags & ElementRecord::kIllFormed, 0u);
    EXPECT_EQ(document.firstChild, 1);

    const ElementRecord& a = *reader.GetRecord(1);
    EXPECT_EQ(a.start, 0);
    EXPECT_EQ(a.length, 10);
    EXPECT_EQ(a.StartTagLength(), 3);
    EXPECT_EQ(a.EndTagLength(), 4);
    EXPECT_FALSE(a.IsNotEnded());
    EXPECT_EQ(a.Level(), 0);

    const ElementRecord& b = *reader.GetRecord(2);
    EXPECT_EQ(b.start, 3);
    EXPECT_EQ(b.length, 3);
    EXPECT_EQ(b.StartTagLength(), 3);
    EXPECT_EQ(b.EndTagLength(), 0);
    EXPECT_TRUE(b.IsNotEnded());
    EXPECT_EQ(b.parent, 1);
    EXPECT_EQ(b.Level(), 1);
}

TEST(XmlParser, NotEndedElementHandsItsChildrenToItsParent) {
    // b is not ended, so c and d become b's following siblings under a.
    CXmlReader reader;
    reader.SetDocument("<a><x/><b><c/><d/></a>");
    ASSERT_EQ(reader.GetElementCount(), 5);
    const ElementRecord& a = *reader.GetRecord(1);
    const ElementRecord& x = *reader.GetRecord(2);
    const ElementRecord& b = *reader.GetRecord(3);
    const ElementRecord& c = *reader.GetRecord(4);
    const ElementRecord& d = *reader.GetRecord(5);
    EXPECT_EQ(a.firstChild, 2);
    EXPECT_EQ(x.nextSibling, 3);
    EXPECT_EQ(b.firstChild, 0);
    EXPECT_EQ(b.nextSibling, 4);
    EXPECT_EQ(c.parent, 1);
    EXPECT_EQ(c.previousSibling, 3);
    EXPECT_EQ(c.nextSibling, 5);
    EXPECT_EQ(d.parent, 1);
    EXPECT_EQ(d.nextSibling, 0);
    EXPECT_EQ(x.previousSibling, 5);  // the first child holds the last child
    // The end tag's offset in the message is 19, one past its '<' at 18; b's start tag is at 7.
    EXPECT_EQ(reader.GetError(),
              "End tag 'a' at offset 19 does not match start tag 'b' at offset 7");
}

// An empty-element tag makes up its whole record: 10 bytes from offset 3, all start tag.
TEST(XmlParser, EmptyStartTagHasNoEndTag) {
    CXmlReader reader;
    reader.SetDocument("<r><e x=\"1\"/></r>");
    const ElementRecord& e = *reader.GetRecord(2);
    EXPECT_EQ(e.start, 3);
    EXPECT_EQ(e.length, 10);
    EXPECT_EQ(e.StartTagLength(), 10);
    EXPECT_EQ(e.EndTagLength(), 0);
    EXPECT_FALSE(e.IsNotEnded());
}

// The string has a NUL at offset 4, so only <a/> is indexed, yet the document record spans all 9
// bytes.
TEST(XmlParser, TextEndsAtAnEmbeddedNul) {
    CXmlReader reader;
    EXPECT_TRUE(reader.SetDocument(std::string("<a/>\0<b/>", 9)));
    EXPECT_EQ(reader.GetElementCount(), 1);
    EXPECT_EQ(reader.GetRecord(0)->length, 9);
}

// 5000 nested levels: the innermost <n></n> is 7 bytes at level 4999, counted from 0, and the
// outermost element spans the whole text.
TEST(XmlParser, DeepNesting) {
    const int depth = 5000;
    std::string document;
    for (int i = 0; i < depth; ++i) document += "<n>";
    for (int i = 0; i < depth; ++i) document += "</n>";
    CXmlReader reader;
    EXPECT_TRUE(reader.SetDocument(document));
    EXPECT_EQ(reader.GetElementCount(), depth);
    const ElementRecord& innermost = *reader.GetRecord(depth);
    EXPECT_EQ(innermost.Level(), depth - 1);
    EXPECT_EQ(innermost.length, 7);
    EXPECT_EQ(reader.GetRecord(1)->length, static_cast<int>(document.size()));
}

}  // namespace
