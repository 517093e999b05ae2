// Documents whose prolog declares UTF-8 are stepped a byte at a time under a double-byte code
// page; documents without one keep the code page's stepping.
#include <gtest/gtest.h>

#include <string>

#include "xml/XmlReader.h"

namespace {

const char kUtf8Prolog[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

std::string Block(const std::string& title) {
    return "<VQ_ZCD>\r\n<Title>" + title + "</Title>\r\n<Run>bin\\setup.exe</Run>\r\n</VQ_ZCD>\r\n";
}

// The text of a child of the root, or "(ill-formed)" / "(missing)".
std::string ChildText(const std::string& document, const char* key) {
    CXmlReader reader;
    if (!reader.SetDocument(document)) return "(ill-formed)";
    if (!reader.FindMainElement("VQ_ZCD") || !reader.FindChildElement(key)) return "(missing)";
    return reader.GetChildText();
}

TEST(XmlUtf8UnderDoubleByte, DeclaredUtf8IsSteppedByteByByte) {
    const struct {
        const char* title;  // UTF-8 as stored
        const char* text;   // what the reader gives back
        const char* covers;
    } cases[] = {
        {"\xe8\xa8\xad\xe5\xae\x9a", "\xe8\xa8\xad\xe5\xae\x9a", "設定: last byte 0x9A before '<'"},
        {"\xe5\xae\x89\xe8\xa3\x85\xe7\xa8\x8b\xe5\xba\x8f",
         "\xe5\xae\x89\xe8\xa3\x85\xe7\xa8\x8b\xe5\xba\x8f", "安装程序"},
        {"\xec\x84\xa4\xec\xb9\x98", "\xec\x84\xa4\xec\xb9\x98", "설치"},
        {"\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf", "\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf", "データ"},
        {"\xe8\xa8\xad\xe5\xae\x9a&amp;x", "\xe8\xa8\xad\xe5\xae\x9a&x", "a reference after 0x9A"},
        {"\xe8\xa8\xad\xe5\xae\x9a&#65;",
         "\xe8\xa8\xad\xe5\xae\x9a"
         "A",
         "a character reference"},
        {"\xe8\xa8\xad\xe5\xae\x9a<!--c-->x", "\xe8\xa8\xad\xe5\xae\x9ax", "mixed content"},
        {"<![CDATA[\xe8\xa8\xad\xe5\xae\x9a]]>", "\xe8\xa8\xad\xe5\xae\x9a", "CDATA ending 0x9A"},
        {"<a b=\"\xe5\xae\x9a\"/>", "", "an attribute value ending 0x9A (an element: no text)"},
    };
    for (const auto& c : cases) {
        const std::string document = kUtf8Prolog + Block(c.title);
        EXPECT_EQ(ChildText(document, "Title"), c.text) << c.covers;
        EXPECT_EQ(ChildText(document, "Run"), "bin\\setup.exe") << c.covers;
    }
}

TEST(XmlUtf8UnderDoubleByte, OnlyTheDeclarationDecides) {
    CXmlReader reader;
    reader.SetDocument(std::string(kUtf8Prolog) + "<VQ_ZCD/>");
    EXPECT_EQ(reader.GetEncoding(), platform::StoredEncoding::kUtf8);
    reader.SetDocument("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><VQ_ZCD/>");
    EXPECT_EQ(reader.GetEncoding(), platform::StoredEncoding::kAnsi);
    reader.SetDocument("<VQ_ZCD/>");
    EXPECT_EQ(reader.GetEncoding(), platform::StoredEncoding::kAnsi);
    // Each document is read afresh: the UTF-8 bytes of 設定 without a prolog are double-byte
    // characters again, the last one taking the '<' of the end tag.
    reader.SetDocument(std::string(kUtf8Prolog) + "<VQ_ZCD/>");
    EXPECT_FALSE(reader.SetDocument(Block("\xe8\xa8\xad\xe5\xae\x9a")));
}

TEST(XmlUtf8UnderDoubleByte, WithoutPrologShiftJisCharactersAreWhole) {
    const struct {
        const char* title;  // Shift JIS as stored
        const char* text;
        const char* covers;
    } cases[] = {
        {"\x83\x5c\x95\x5c", "\x83\x5c\x95\x5c", "ソ表: trail bytes 0x5C"},
        {"\x90\xdd\x92\xe8", "\x90\xdd\x92\xe8", "設定"},
        {"<![CDATA[\x83\x5d]>]]>", "\x83\x5d]>", "ゾ: trail byte ']' does not start \"]]>\""},
        {"\x83\x5c&amp;", "\x83\x5c&", "a reference after a double-byte character"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChildText(Block(c.title), "Title"), c.text) << c.covers;
        EXPECT_EQ(ChildText(Block(c.title), "Run"), "bin\\setup.exe") << c.covers;
    }
}

}  // namespace
