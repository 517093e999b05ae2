// The scanner against its former implementation: every output equal, from every offset of
// generated documents and of the scanner's and parser's case tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LegacyScanner.h"
#include "XmlCases.h"
#include "xml/XmlReader.h"

namespace {

using namespace std::string_literals;

// Pieces the generator strings together: every construct the scanner knows, whole, cut short
// and malformed, with quotes, white space, references, lead bytes and NUL bytes between them.
const std::vector<std::string> kPieces = {
    // tags and attributes
    "<a>", "</a>", "<a/>", "<ab c=\"d\">", "<a b=\"c\"/>", "<a b='c'/>", "<a b='>'>",
    "<a b = \"x\" />", "<a b=c/>", "<a x/>", "<a b==\"c\">", "</ab  >", "</>", "<a<b>",
    // malformed starts
    "<1>", "<", "<!", "<!-", "<![", "<!x", "<![x",
    // comments, CDATA sections, processing instructions
    "<!-- c -->", "<!-- -> -->", "<!-->", "-->", "--", "<![CDATA[x]]>", "]]>", "]]",
    "<![CDATA[a>]>", "<?pi x?>", "<?>", "?>", "<?xml version=\"1.0\"?>",
    // document type and inner declarations
    "<!DOCTYPE a [", "]>", "<!ELEMENT a ANY>", "<!ATTLIST a b CDATA \"x>\">", "<!ENTITY x 'a>b'>",
    "<!ENTITY y \"'\">", "<!NOTATION n SYSTEM \"n\">",
    // references, text, white space, loose delimiters and quotes
    "&amp;", "&lt;", "&#65;", "&#x42;", "&bogus", "text", "a", " ", "\t", "\r\n", "=", "==", "\"",
    "'", ">", "/", "/>",
    // lead bytes (where the code page has them) before delimiters, and NUL bytes
    "<a \x81\x82=\"x>\"/>", "<a b=\x82\x81/>", "<\xE0\x81\x9F>", "</\x81/>", "<?p\x81?>",
    "<!--\x81-->", "<![CDATA[\xE0]]>", "\x81", "\x81<", "\xE0>", "\x82/", "\x9F?", "\xE0-", "\xFF",
    "\0"s, "x\0y"s};
const char kSingleBytes[] = "<>/!?-[]CDEAN=\"' \t\r\nab1&#;:_\x81\xE0\xFF";

// A small deterministic generator, so that a failure names its input.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state(seed) {}
    std::uint32_t Next(std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }

private:
    std::uint32_t state;
};

std::string GenerateDocument(Lcg& random) {
    std::string document;
    const std::uint32_t pieces = 1 + random.Next(16);
    for (std::uint32_t i = 0; i < pieces; ++i) {
        if (random.Next(4) == 0)
            document += kSingleBytes[random.Next(sizeof kSingleBytes - 1)];
        else
            document += kPieces[random.Next(static_cast<std::uint32_t>(kPieces.size()))];
    }
    return document;
}

std::string Describe(const XmlNode& node, const NameToken& token, int result) {
    return "result " + std::to_string(result) + " type " + std::to_string(node.type) + " start " +
           std::to_string(node.start) + " length " + std::to_string(node.length) + " empty " +
           std::to_string(node.isEmpty) + " text '" + node.text + "' token " +
           std::to_string(token.first) + "," + std::to_string(token.last) + "," +
           std::to_string(token.next);
}

// Scans from every offset (and from outside the text) with both scanners; the number of offsets
// where they differ.
int CountDifferences(const std::string& document) {
    CXmlReader reader;
    reader.SetDocument(document);
    std::vector<int> starts = {-1, static_cast<int>(document.size()) + 1};
    for (int offset = 0; offset <= static_cast<int>(document.size()); ++offset)
        starts.push_back(offset);
    int differences = 0;
    for (int start : starts) {
        // Fields the scanner may leave alone start out alike, so that leaving them is compared.
        NameToken legacyToken{-7, -9, start};
        NameToken token = legacyToken;
        XmlNode legacyNode;
        XmlNode node;
        node.text = legacyNode.text = "stale";
        const std::string expected =
            Describe(legacyNode, legacyToken, LegacyScanNode(document, legacyToken, legacyNode));
        const std::string actual = Describe(node, token, reader.ScanNode(token, node));
        if (actual != expected) {
            ADD_FAILURE() << "from offset " << start << ": " << actual << ", before: " << expected;
            ++differences;
        }
    }
    return differences;
}

TEST(XmlScannerDifferential, CaseTablesScanAsBefore) {
    for (const ScanCase& c : kScanCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CountDifferences(c.text), 0);
    }
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(CountDifferences(c.document), 0);
    }
}

TEST(XmlScannerDifferential, GeneratedDocumentsScanAsBefore) {
    Lcg random(20250412u);
    for (int round = 0; round < 4000; ++round) {
        const std::string document = GenerateDocument(random);
        SCOPED_TRACE(::testing::PrintToString(document));
        ASSERT_EQ(CountDifferences(document), 0) << "document " << round;
    }
}

}  // namespace
