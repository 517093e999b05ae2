// Finding the main and child elements by name, and the positions the searches leave.
#include <gtest/gtest.h>

#include "xml/XmlReader.h"

namespace {

// The root VQ_ZCD holds children separated by CRLF: names that differ from "Run" in length or
// case, a grandchild Deep inside Group, and Spaced with a tab and an attribute after its name.
const char kBlock[] =
    "<VQ_ZCD>\r\n"
    "<Run>first</Run>\r\n"
    "<Run>second</Run>\r\n"
    "<Ru>prefix</Ru>\r\n"
    "<run>lower</run>\r\n"
    "<Group><Deep>1</Deep></Group>\r\n"
    "<Spaced \t a=\"1\">s</Spaced>\r\n"
    "</VQ_ZCD>\r\n";

// Each FindChildElement resumes after the current child. A failed search keeps the current child,
// and ResetChildPosition makes the next search start from the first child.
TEST(XmlNavigation, ChildSearchesFromTheCurrentChildUntilReset) {
    CXmlReader reader;
    ASSERT_TRUE(reader.SetDocument(kBlock));
    ASSERT_TRUE(reader.FindMainElement("VQ_ZCD"));
    ASSERT_TRUE(reader.FindChildElement("Run"));
    EXPECT_EQ(reader.GetChildText(), "first");
    ASSERT_TRUE(reader.FindChildElement("Run"));
    EXPECT_EQ(reader.GetChildText(), "second");
    EXPECT_FALSE(reader.FindChildElement("Run"));
    EXPECT_EQ(reader.GetChildText(), "second");  // a failed search moves nothing
    reader.ResetChildPosition();
    ASSERT_TRUE(reader.FindChildElement("Run"));
    EXPECT_EQ(reader.GetChildText(), "first");
}

// A fresh reader is used for each case. Names must match whole and in case; after a failed search
// the child text is expected empty, and Group's element-only content also gives empty text.
TEST(XmlNavigation, NamesMatchWholeAndWithCase) {
    struct NameCase {
        const char* name;
        bool found;
        const char* text;
    };
    const NameCase cases[] = {
        {"Ru", true, "prefix"}, {"RunX", false, ""},   {"R", false, ""},
        {"run", true, "lower"}, {"RUN", false, ""},    {"Deep", false, ""},  // no grandchildren
        {"Group", true, ""},    {"Spaced", true, "s"}, {"Missing", false, ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlReader reader;
        ASSERT_TRUE(reader.SetDocument(kBlock));
        ASSERT_TRUE(reader.FindMainElement("VQ_ZCD"));
        EXPECT_EQ(reader.FindChildElement(c.name), c.found);
        EXPECT_EQ(reader.GetChildText(), c.text);
    }
}

// Positions are record indices, 0 for the document record and 1 for the root. The empty name is
// expected to find the root and to leave the parent position at 0.
TEST(XmlNavigation, MainElementSearch) {
    CXmlReader reader;
    reader.SetDocument(kBlock);
    EXPECT_FALSE(reader.FindMainElement("VQ"));
    EXPECT_FALSE(reader.FindMainElement("Run"));  // not at the main level
    EXPECT_EQ(reader.GetMainPosition(), 0);
    EXPECT_TRUE(reader.FindMainElement(""));
    EXPECT_EQ(reader.GetMainPosition(), 1);
    EXPECT_EQ(reader.GetParentPosition(), 0);
    EXPECT_FALSE(reader.FindMainElement(nullptr));  // the root has no following sibling
}

// Without a prior FindMainElement, a child search first takes the root as the main element.
TEST(XmlNavigation, ChildSearchFindsTheRootByItself) {
    CXmlReader reader;
    reader.SetDocument(kBlock);
    ASSERT_TRUE(reader.FindChildElement("Ru"));
    EXPECT_EQ(reader.GetMainPosition(), 1);
    EXPECT_EQ(reader.GetParentPosition(), 0);
    EXPECT_EQ(reader.GetChildText(), "prefix");
}

TEST(XmlNavigation, SetDocumentResetsPositions) {
    CXmlReader reader;
    reader.SetDocument(kBlock);
    ASSERT_TRUE(reader.FindChildElement("Run"));
    reader.SetDocument(kBlock);
    EXPECT_EQ(reader.GetMainPosition(), 0);
    EXPECT_EQ(reader.GetChildPosition(), 0);
    EXPECT_EQ(reader.GetChildText(), "");
}

// The document is not well-formed, because the root has a sibling, yet it can still be searched.
// Records are numbered a=1, b=2, c=3 and the second a=4, and a main search only moves forward.
TEST(XmlNavigation, MainSearchMovesAlongSiblings) {
    CXmlReader reader;
    EXPECT_FALSE(reader.SetDocument("<a/><b><c/></b><a>2</a>"));
    ASSERT_TRUE(reader.FindMainElement("a"));
    EXPECT_EQ(reader.GetMainPosition(), 1);
    ASSERT_TRUE(reader.FindMainElement("a"));
    EXPECT_EQ(reader.GetMainPosition(), 4);
    EXPECT_FALSE(reader.FindMainElement("b"));  // b lies before the main element
    EXPECT_EQ(reader.GetMainPosition(), 4);
}

}  // namespace
