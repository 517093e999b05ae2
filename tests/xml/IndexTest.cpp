// The segmented element index: large documents, reuse across documents, and garbage input.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "xml/XmlReader.h"

namespace {

// Walks the child lists from the document record and checks every link; returns the elements seen.
int CheckTree(const CXmlReader& reader, int parent, int documentLength) {
    // Checks CXmlReader's element index against large, reused and mutated documents. CheckTree
    // walks records recursively from a parent through firstChild and nextSibling. It checks each
    // parent link, previousSibling link and document bound, and returns how many elements lie
    // below. The tests compare that count with GetElementCount. Lcg and Mutate make repeatable
    // damaged variants of seed documents, which the garbage test passes through SetDocument,
    // ScanNode and the child lookups.
    const ElementRecord* record = reader.GetRecord(parent);
    int seen = 0;
    int previous = 0;
    int last = 0;
    // A link of 0 ends the list; record 0 is the document record that the tests start from.
    for (int child = record->firstChild; child != 0; child = reader.GetRecord(child)->nextSibling) {
        const ElementRecord* element = reader.GetRecord(child);
        EXPECT_NE(element, nullptr);
        if (!element) return seen;
        EXPECT_EQ(element->parent, parent);
        EXPECT_GE(element->start, 0);
        EXPECT_LE(element->start + element->length, documentLength);
        EXPECT_LE(element->StartTagLength(), element->length);
        if (previous) {
            EXPECT_EQ(element->previousSibling, previous);
        }
        previous = last = child;
        seen += 1 + CheckTree(reader, child, documentLength);
    }
    // The first child's previousSibling points back to the last child, so the backward links close
    // the list.
    if (record->firstChild) {
        EXPECT_EQ(reader.GetRecord(record->firstChild)->previousSibling, last);
    }
    return seen;
}

TEST(XmlIndex, DocumentsBeyondOneSegment) {
    const int children = 200000;  // more than three segments of records
    std::string document = "<r>";
    for (int i = 0; i < children; ++i) document += "<e/>";
    document += "<last>v</last></r>";

    CXmlReader reader;
    ASSERT_TRUE(reader.SetDocument(document));
    // The 200000 e elements plus r and last make 200002.
    EXPECT_EQ(reader.GetElementCount(), children + 2);
    // The capacity must also hold record 0, so it is at least the element count plus one.
    EXPECT_GE(reader.GetCapacity(), children + 3);
    // Positions 65535 to 65537 and 131072 straddle segment boundaries.
    for (int position : {1, 65535, 65536, 65537, 131072, children + 1}) {
        SCOPED_TRACE(position);
        const ElementRecord* record = reader.GetRecord(position);
        ASSERT_NE(record, nullptr);
        // Record p >= 2 is the e element numbered p - 2. It starts after "<r>" (3 bytes) and 4
        // bytes per earlier "<e/>", so position 65536 starts at 262139.
        EXPECT_EQ(record->start, position == 1 ? 0 : 3 + 4 * (position - 2));
        EXPECT_EQ(record->parent, position == 1 ? 0 : 1);
    }
    EXPECT_EQ(CheckTree(reader, 0, static_cast<int>(document.size())), children + 2);
    ASSERT_TRUE(reader.FindMainElement("r"));
    ASSERT_TRUE(reader.FindChildElement("last"));
    EXPECT_EQ(reader.GetChildPosition(), children + 2);
    EXPECT_EQ(reader.GetChildText(), "v");

    // A smaller document afterwards reuses the grown index.
    const int capacity = reader.GetCapacity();
    EXPECT_TRUE(reader.SetDocument("<a><b/></a>"));
    // Capacity stays the same: the grown index is kept, not shrunk.
    EXPECT_EQ(reader.GetCapacity(), capacity);
    EXPECT_EQ(CheckTree(reader, 0, 11), 2);
}

// A small deterministic generator, so that a failure names its input.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state(seed) {}
    std::uint32_t Next(std::uint32_t bound) {
        // A 32-bit linear congruential step; the unsigned arithmetic wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The low 8 bits, which repeat with short periods in such generators, are dropped. bound
        // must be nonzero.
        return (state >> 8) % bound;
    }

private:
    std::uint32_t state;
};

std::string Mutate(std::string text, Lcg& random) {
    // sizeof minus one leaves out the terminating NUL, so it is never picked.
    static const char kAlphabet[] = "<>/!?-[]CDATEAN=\"' \t\r\nabx&#;0:_\x81\xff";
    const int edits = 1 + static_cast<int>(random.Next(6));
    for (int i = 0; i < edits; ++i) {
        const char c = kAlphabet[random.Next(sizeof kAlphabet - 1)];
        const std::size_t at =
            text.empty() ? 0 : random.Next(static_cast<std::uint32_t>(text.size()));
        switch (random.Next(3)) {
            case 0:
                text.insert(at, 1, c);
                break;
            case 1:
                if (!text.empty()) text.erase(at, 1);
                break;
            default:
                if (!text.empty()) text[at] = c;
                break;
        }
    }
    // In one round of four on average, the text is cut to a random length from 0 to its full size.
    if (random.Next(4) == 0) text.resize(random.Next(static_cast<std::uint32_t>(text.size() + 1)));
    return text;
}

TEST(XmlIndex, GarbageNeverBreaksTheReader) {
    const std::vector<std::string> seeds = {
        "<?xml version=\"1.0\"?>\r\n<!DOCTYPE VQ_ZCD [<!ELEMENT VQ_ZCD ANY>]>\r\n"
        "<VQ_ZCD>\r\n<Title a='1'>T &amp; &#65;</Title>\r\n<Run><![CDATA[x]]>a<!--c-->b</Run>\r\n"
        "<Prog/>\r\n<pid>&#x41;&quot;</pid>\r\n</VQ_ZCD>\r\n",
        "<a><b x=\"1>\"/><c>t<?p?></c></a>",
        "<!-- --><a><![CDATA[ ]]></a>",
    };
    const char* const names[] = {"Title", "Run", "Prog", "pid", "a", "b", "c"};
    // A fixed seed makes each run mutate identically, and SCOPED_TRACE prints the failing
    // document.
    Lcg random(20240601u);
    CXmlReader reader;
    for (int round = 0; round < 3000; ++round) {
        const std::string document = Mutate(seeds[round % seeds.size()], random);
        SCOPED_TRACE(::testing::PrintToString(document));
        const bool wellFormed = reader.SetDocument(document);
        // Only the first problem is reported, and a well-formed document reports none.
        EXPECT_EQ(wellFormed, reader.GetError().empty());
        // Every indexed element must be reachable from record 0 through the child lists.
        EXPECT_EQ(CheckTree(reader, 0, static_cast<int>(document.size())),
                  reader.GetElementCount());

        // Scanning node by node covers the text up to its first NUL without gaps.
        NameToken token;
        XmlNode node;
        int covered = 0;
        while (reader.ScanNode(token, node) != kNodeEndOfDocument) {
            // Each node must start where the previous one ended and be non-empty, or the loop
            // could stall.
            ASSERT_EQ(node.start, covered);
            ASSERT_GT(node.length, 0);
            covered += node.length;
        }
        EXPECT_EQ(covered,
                  static_cast<int>(document.find('\0') == std::string::npos ? document.size()
                                                                            : document.find('\0')));

        reader.FindMainElement(nullptr);
        for (const char* name : names) {
            // The position is reset so that each name is searched from the first child.
            reader.ResetChildPosition();
            if (reader.FindChildElement(name)) {
                const std::string text = reader.GetChildText();
                EXPECT_LE(text.size(), document.size());
            }
        }
    }
}

}  // namespace
