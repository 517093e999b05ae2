// The scanner's and the parser's case tables, shared with the differential test of the scanner.
#pragma once

#include "xml/XmlReader.h"

// One line per case: text, expected type, length, empty mark, name or message of its first node.
struct ScanCase {
    // Scanned from offset 0 as a C string.
    const char* text;
    int type;
    // Expected both as node.length and as token.next.
    int length;
    bool isEmpty;
    // The element or instruction name, the failure message, or empty for every other type.
    const char* nodeText;
};

// Edge cases kept here: a name absorbs '<' ("a<b"); a lone '>' after one '-' does not close a
// comment; '<' ends a failed tag even inside quotes, at length 6; an unquoted value before '/'
// keeps a tag from being empty; "<?>" never closes; a lone "<" is reported as an unterminated
// "tag".
inline const ScanCase kScanCases[] = {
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

// The outcome expected from SetDocument on a whole document. Among the cases: a later "Root
// element has sibling" replaces an earlier tag error; end tag names must match whole and in case
// ("<A></a>", "<ab></a>"); "<a" indexes nothing; and the '<' before a space at offset 13 fails as
// a tag name.
struct ParseCase {
    const char* document;
    // Also the value SetDocument must return.
    bool wellFormed;
    // The one error text; it is empty when the document is well-formed.
    const char* error;
    // Element records, not counting the document's record 0, and including elements that are not
    // ended.
    int elements;
};

// One line per case: document, expected flag, expected error text, elements in the index.
inline const ParseCase kParseCases[] = {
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
