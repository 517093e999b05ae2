// The parser's outcome per document: well-formed flag, the one error text, elements created.
#include <gtest/gtest.h>

#include <string>

#include "xml/XmlReader.h"

namespace {

struct ParseCase {
    const char* document;
    bool wellFormed;
    const char* error;
    int elements;
};

// One line per case: document, expected flag, expected error text, elements in the index.
const ParseCase kParseCases[] = {
    {"", false, "Empty document", 0},
    {"<?xml version=\"1.0\"?>", false, "No root element", 0},
    {"<!-- only a comment -->", false, "No root element", 0},
    {"plain text", false, "No root element", 0},
    {"<a/><b/>", false, "Root element has sibling", 2},
    // The sibling message replaces the earlier one.
    {"<a/><b><1/></b>", false, "Root element has sibling", 2},
    {"<a><b></a>", false, "End tag 'a' at offset 7 does not match start tag 'b' at offset 3", 2},
    {"<a><b><c></a>", false, "End tag 'a' at offset 10 does not match start tag 'c' at offset 6",
     3},
    {"<a></b></a>", false, "No start tag for end tag 'b' at offset 3", 1},
    {"<A></a>", false, "No start tag for end tag 'a' at offset 3", 1},
    {"<ab></a>", false, "No start tag for end tag 'a' at offset 4", 1},
    {"<a>", false, "Element 'a' at offset 0 not ended", 1},
    {"<a", false, "No root element", 0},
    {"<r><1/></r>", false, "Incorrect tag name character at offset 3", 1},
    {"<r><!x></r>", false, "Incorrect ! tag at offset 3", 1},
    {"<r><!-x></r>", false, "Incorrect comment tag at offset 3", 1},
    {"<r><![x></r>", false, "Incorrect tag at offset 3", 1},
    {"<r><![CDATA[x", false, "CDATA Section at offset 3 unterminated", 1},
    {"<r><!-- x", false, "Comment at offset 3 unterminated", 1},
    {"<r><?pi x", false, "Processing instruction at offset 3 unterminated", 1},
    {"<r></r", false, "Element end tag at offset 3 unterminated", 1},
    {"<r><!DOCTYPE x", false, "Doctype at offset 3 unterminated", 1},
    {"<r><!ENTITY x \">", false, "Doctype at offset 3 unterminated", 1},
    {"<r/><", false, "tag at offset 4 unterminated", 1},
    {"<r/><!", false, "tag at offset 4 unterminated", 1},
    {"<r/><1 x=\"", false, "tag at offset 4 unterminated", 1},
    // Inside a declaration the offset is that of the last '>' that closed an inner one.
    {"<!DOCTYPE a [<!ELEMENT a ANY><1>]><a/>", false, "Incorrect tag name character at offset 28",
     1},
    {"<!DOCTYPE a [<1>]><a/>", false, "Incorrect tag name character at offset 0", 1},
    {"<a x=\"1\"/>", true, "", 1},
    {"<a x='1'/>", true, "", 1},
    {"<a />", true, "", 1},
    {"<a/>", true, "", 1},
    // The '/' counts as part of the tag here, so a stays open.
    {"<a x=1/>", false, "Element 'a' at offset 0 not ended", 1},
    {"<a x/>", false, "Element 'a' at offset 0 not ended", 1},
    {"<a x=\"1>2\"></a>", true, "", 1},
    {"<a x = '>' y=\"'\"></a>", true, "", 1},
    {"<!--><a/>", true, "", 1},
    {"<?xml version=\"1.0\"?>\r\n<!DOCTYPE a [<!ELEMENT a ANY>]>\r\n<!-- c --><a/>", true, "", 1},
    {"<!ENTITY x \"a>b\"><a/>", true, "", 1},
    {"<a/>trailing text", true, "", 1},
    {"<a><![CDATA[<b></a>]]></a>", true, "", 1},
    {"<a>x<!-- <b> --></a>", true, "", 1},
    {"<a=b></a>", true, "", 1},
    {"<a[x]></a>", true, "", 1},
    {"<a>1 > 0 & x</a>", true, "", 1},
    {"<a>1 > 0 & 2 < 3</a>", false, "Incorrect tag name character at offset 13", 1},
    {"<VQ_ZCD>\r\n<Run>a.exe</Run>\r\n<Prog>1</Prog>\r\n</VQ_ZCD>\r\n", true, "", 3},
};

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

TEST(XmlParser, NewReaderIsAnEmptyDocument) {
    CXmlReader reader;
    EXPECT_FALSE(reader.IsWellFormed());
    EXPECT_EQ(reader.GetError(), "Empty document");
    EXPECT_FALSE(reader.SetDocument(static_cast<const char*>(nullptr)));
    EXPECT_EQ(reader.GetError(), "Empty document");
}

TEST(XmlParser, NextDocumentReplacesIndexAndError) {
    CXmlReader reader;
    EXPECT_FALSE(reader.SetDocument("<a><b></a>"));
    EXPECT_TRUE(reader.SetDocument(std::string("<r/>")));
    EXPECT_EQ(reader.GetError(), "");
    EXPECT_EQ(reader.GetElementCount(), 1);
    EXPECT_EQ(reader.GetRecord(2), nullptr);
}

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
    EXPECT_EQ(reader.GetError(),
              "End tag 'a' at offset 19 does not match start tag 'b' at offset 7");
}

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

TEST(XmlParser, TextEndsAtAnEmbeddedNul) {
    CXmlReader reader;
    EXPECT_TRUE(reader.SetDocument(std::string("<a/>\0<b/>", 9)));
    EXPECT_EQ(reader.GetElementCount(), 1);
    EXPECT_EQ(reader.GetRecord(0)->length, 9);
}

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
