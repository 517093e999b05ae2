// The markup scanner as it was before its rewrite into one function per state, kept so that the
// differential test can compare the two on generated documents.
#include "LegacyScanner.h"

#include <climits>
#include <cstdio>

#include "platform/Text.h"

namespace {

// States for a node's opening characters, used only while no delimiter is awaited: the first byte,
// a white space run, after '<', after "<!", after "<!-", after "<![", and the body of a document
// type between its inner declarations.
enum class Construct {
    kStart,
    kWhiteSpace,
    kAfterLt,
    kAfterLtBang,
    kAfterLtBangDash,
    kAfterLtBangBracket,
    kDoctypeBody,
};

// Only space, tab, LF and CR count; any other control byte starts a text node.
bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsQuote(char c) { return c == '"' || c == '\''; }

// 'A'..'Z', '_', ':', and every byte from 0x61 up (lower case letters, "{|}~", 0x7F, high bytes).
bool IsNameStart(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') || byte == '_' || byte == ':' || byte >= 0x61;
}

// Ends a name being collected; the caller tests it only on single-byte characters, so a trail byte
// equal to '/' or '>' stays in the name.
bool EndsPendingName(char c) { return IsWhiteSpace(c) || c == '/' || c == '>'; }

// The format must take a string and then an int; snprintf cuts any message longer than 127 bytes
// and still ends it with NUL.
std::string FormatMessage(const char* format, const char* what, int offset) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, what, offset);
    return buffer;
}

// Inside a document type every construct is reported as "Doctype", so an unterminated comment
// there reads "Doctype at offset ..."; a type never chosen or reset by a failure falls to "tag",
// as for "<" alone.
const char* UnterminatedWhat(int type, bool inDoctype) {
    if (inDoctype || type == kNodeDeclaration) return "Doctype";
    switch (type) {
        case kNodeElement:
            return "Element tag";
        case kNodeEndTag:
            return "Element end tag";
        case kNodeCData:
            return "CDATA Section";
        case kNodeProcessingInstruction:
            return "Processing instruction";
        case kNodeComment:
            return "Comment";
        default:
            return "tag";
    }
}

}  // namespace

// A small state machine reads the node's first bytes to choose its construct, then a delimiter
// search runs to its end, tracking quotes and the last two characters. It writes the type, span,
// name or first error into node, sets token.next to the exclusive end, fills token.first and
// token.last only for end tags, and returns the node type.
int LegacyScanNode(const std::string& document, NameToken& token, XmlNode& node) {
    const char* const text = document.c_str();
    // Offsets are 32-bit; a longer text is scanned as far as they reach.
    const int size = document.size() > static_cast<std::size_t>(INT_MAX - 2)
                         ? INT_MAX - 2
                         : static_cast<int>(document.size());
    // Past size a byte reads as NUL, so the clamped end and an embedded NUL both end the scan.
    auto byteAt = [&](int offset) -> char { return offset < size ? text[offset] : '\0'; };
    // A character is two bytes when its first is a lead byte of the platform code page and a
    // non-NUL byte follows inside the text; a lead byte that is last, or is followed by NUL,
    // counts as one byte.
    auto charLength = [&](int offset) -> int {
        return (offset + 1 < size && text[offset + 1] != '\0' &&
                platform::IsLeadByte(static_cast<unsigned char>(text[offset])))
                   ? 2
                   : 1;
    };

    // Clears every field, so a name or message from an earlier call never carries over.
    node = XmlNode{};
    // A negative or too large start is clamped to size, which then scans as end of document;
    // token.next = -1 gives pos = size.
    int pos = token.next < 0 ? size : (token.next > size ? size : token.next);
    const int nodeStart = pos;
    // At the end no node is read, and token.first and token.last keep their values.
    if (byteAt(pos) == '\0') {
        node.type = kNodeEndOfDocument;
        node.start = pos;
        token.next = pos;
        return kNodeEndOfDocument;
    }

    Construct construct = Construct::kStart;
    // Null while a Construct state is choosing the node; once set, the loop only looks for this
    // delimiter's closing '>', or for a '<' that ends text.
    const char* delimiter = nullptr;
    int delimiterLength = 0;
    // Stays kNodeFailed when the text ends before any construct is chosen, as for "<".
    int type = kNodeFailed;
    // Set by fail: the rest of the construct is then skipped like element attributes, with quotes
    // honored, up to the next '>' or '<'.
    bool constructFailed = false;
    std::string failure;  // the first failure of the node; it stays a failed node once set
    // Set by "<!D" and kept for the rest of the node, so each inner declaration returns to
    // kDoctypeBody instead of ending the node.
    bool inDoctype = false;
    // Offset of the '>' that closed the latest inner declaration; a later failure reports this
    // offset.
    int lastInnerClose = -1;
    // True after an '=' in a tag, until the value's first non-space character.
    bool awaitingValue = false;
    // The quote that opened the current attribute value, 0 outside one; inside it '>' does not end
    // the tag, so "<a b='>'>" has length 9.
    char valueQuote = 0;
    // In declarations each quote kind toggles only outside the other, so a "'" between double
    // quotes is plain text.
    bool inDoubleQuotes = false, inSingleQuotes = false;
    char last1 = 0, last2 = 0;  // the last two characters seen while awaiting the delimiter
    // Starts of the two characters before the current one, to compare whole characters only.
    int previousCharStart = -1, secondPreviousCharStart = -1;
    // Offset where the name being collected starts, or -1 when no name is being collected.
    int pendingName = -1;
    std::string name;
    // Exclusive end of the node, -1 until it is found.
    int end = -1;

    // Switches to the delimiter search and clears the quote and last-character state left by the
    // previous construct.
    auto await = [&](const char* closing) {
        delimiter = closing;
        delimiterLength = static_cast<int>(std::char_traits<char>::length(closing));
        awaitingValue = false;
        valueQuote = 0;
        inDoubleQuotes = inSingleQuotes = false;
        last1 = last2 = 0;
    };
    // Only the first message is kept. Its offset is nodeStart, or within a document type after an
    // inner declaration has closed, that '>': "<!DOCTYPE a [<!ELEMENT a ANY><1>]>" reports 28. The
    // construct is then skipped to the next '>'.
    auto fail = [&](const char* what) {
        if (failure.empty()) {
            int offset = (inDoctype && lastInnerClose >= 0) ? lastInnerClose : nodeStart;
            failure = FormatMessage("Incorrect %s at offset %d", what, offset);
        }
        type = kNodeFailed;
        constructFailed = true;
        await(">");
    };
    // True when the whole characters just before pos spell the delimiter less its final '>'.
    auto closesLongDelimiter = [&]() {
        // Scanning "<?>" from offset 0 puts '>' at pos 2, equal to the length of "?>", so the
        // delimiter is not met and the instruction runs on unterminated.
        if (pos <= delimiterLength) return false;
        int starts[2] = {previousCharStart, secondPreviousCharStart};
        for (int i = 0; i < delimiterLength - 1; ++i) {
            int offset = pos - 1 - i;
            if (starts[i] != offset || text[offset] != delimiter[delimiterLength - 2 - i])
                return false;
        }
        return true;
    };

    for (;;) {
        const char c = byteAt(pos);
        // At the end only a pure white space run, or an unfailed text run outside a document type,
        // is complete. Anything else gets the unterminated message, which replaces any earlier
        // failure: <1 x=" scanned from offset 4 reports "tag at offset 4 unterminated".
        if (c == '\0') {
            end = pos;
            bool plainRun = !delimiter && construct == Construct::kWhiteSpace;
            bool textRun = type == kNodeText && !constructFailed && !inDoctype;
            if (!plainRun && !textRun)
                failure = FormatMessage("%s at offset %d unterminated",
                                        UnterminatedWhat(type, inDoctype), nodeStart);
            break;
        }
        const int step = charLength(pos);
        const bool singleByte = step == 1;

        // While a name is being collected, every character except a single-byte space, '/' or '>'
        // joins it, '<' included, so "<a<b>" is named "a<b". The character that ends the name is
        // not skipped; the code below handles it as part of the tag.
        if (pendingName >= 0) {
            if (!singleByte || !EndsPendingName(c)) {
                secondPreviousCharStart = previousCharStart;
                previousCharStart = pos;
                pos += step;
                continue;
            }
            // An end tag's name goes into the token as inclusive offsets: "</ab  >" at offset 4
            // gives 6 and 7. Element and instruction names are copied into name.
            if (type == kNodeEndTag) {
                token.first = pendingName;
                token.last = pos - 1;
            } else {
                name.assign(text + pendingName, static_cast<std::size_t>(pos - pendingName));
            }
            pendingName = -1;
            // Makes last2 == 0 mean that a following '/' comes right after the name, as in "<a/>".
            last1 = last2 = 0;
        }

        if (!delimiter) {
            switch (construct) {
                case Construct::kStart:
                    if (c == '<') {
                        construct = Construct::kAfterLt;
                    } else if (IsWhiteSpace(c)) {
                        type = kNodeWhiteSpace;
                        construct = Construct::kWhiteSpace;
                    } else {
                        type = kNodeText;
                        await("<");
                    }
                    break;
                // A '<' ends the run without being consumed; any other non-space byte turns the
                // run into text, so "  x <a>" is a text node of length 4.
                case Construct::kWhiteSpace:
                    if (c == '<') {
                        end = pos;
                    } else if (!IsWhiteSpace(c)) {
                        type = kNodeText;
                        await("<");
                    }
                    break;
                case Construct::kAfterLt:
                    // The name starts after the '/' or '?', so the name leaves them out; a '/'
                    // that is a trail byte does not make an end tag.
                    if (singleByte && c == '/') {
                        type = kNodeEndTag;
                        pendingName = pos + 1;
                        await(">");
                    } else if (IsNameStart(c)) {
                        type = kNodeElement;
                        pendingName = pos;
                        await(">");
                    } else if (c == '!') {
                        construct = Construct::kAfterLtBang;
                    } else if (c == '?') {
                        type = kNodeProcessingInstruction;
                        pendingName = pos + 1;
                        await("?>");
                    } else {
                        fail("tag name character");
                    }
                    break;
                // Only one letter after "<!" is checked. 'D' opens a document type, once per node;
                // 'E', 'A' or 'N' opens a declaration closed by the first unquoted '>'; '[' is
                // refused inside a document type.
                case Construct::kAfterLtBang:
                    if (c == '-') {
                        construct = Construct::kAfterLtBangDash;
                    } else if (c == '[' && !inDoctype) {
                        construct = Construct::kAfterLtBangBracket;
                    } else if (c == 'D' && !inDoctype) {
                        inDoctype = true;
                        type = kNodeDeclaration;
                        construct = Construct::kDoctypeBody;
                    } else if (c == 'E' || c == 'A' || c == 'N') {
                        type = kNodeDeclaration;
                        await(">");
                    } else {
                        fail("! tag");
                    }
                    break;
                case Construct::kAfterLtBangDash:
                    if (c == '-') {
                        type = kNodeComment;
                        await("-->");
                    } else {
                        fail("comment tag");
                    }
                    break;
                case Construct::kAfterLtBangBracket:
                    if (c == 'C') {
                        type = kNodeCData;
                        await("]]>");
                    } else {
                        fail("tag");
                    }
                    break;
                // Quotes are not tracked between inner declarations: '<' starts another construct,
                // and the first '>' ends the whole declaration.
                case Construct::kDoctypeBody:
                    if (c == '<') {
                        construct = Construct::kAfterLt;
                    } else if (c == '>') {
                        type = kNodeDeclaration;
                        end = pos + 1;
                    }
                    break;
            }
            // Leaves the loop before pos advances.
            if (end >= 0) break;
        } else {
            // A '<' ends text or a failed construct before it, even inside quotes, so "<1 a='<'"
            // ends at offset 6.
            if (c == '<' && (type == kNodeText || constructFailed)) {
                end = pos;
                break;
            }
            bool consumed = false;
            if (type == kNodeElement || constructFailed) {
                if (valueQuote) {
                    if (c == valueQuote) valueQuote = 0;
                    consumed = true;
                } else {
                    // After '=', spaces are skipped. A quote opens a value; any other character
                    // starts an unquoted value that ends nothing, so the '/' in "<a b=c/>" follows
                    // 'c' and the tag is not empty.
                    if (awaitingValue) {
                        if (IsWhiteSpace(c)) {
                            consumed = true;
                        } else {
                            awaitingValue = false;
                            if (IsQuote(c)) {
                                valueQuote = c;
                                consumed = true;
                            }
                        }
                    }
                    // An '=' right after another '=' starts no value, so in b=="c" the quotes are
                    // plain characters.
                    if (!consumed && c == '=' && last1 != '=') {
                        awaitingValue = true;
                        consumed = true;
                    }
                }
            } else if (type == kNodeDeclaration) {
                // A '>' inside quotes stays in the declaration, so the ATTLIST case whose quoted
                // value contains '>' scans to length 25.
                if (c == '"' && !inSingleQuotes) {
                    inDoubleQuotes = !inDoubleQuotes;
                    consumed = true;
                } else if (c == '\'' && !inDoubleQuotes) {
                    inSingleQuotes = !inSingleQuotes;
                    consumed = true;
                } else if (inDoubleQuotes || inSingleQuotes) {
                    consumed = true;
                }
            }
            if (!consumed && c == '>') {
                // A one-byte delimiter closes at any unquoted '>'; a text node therefore also ends
                // after a '>', so "a>b" gives length 2.
                bool met = delimiterLength == 1 || closesLongDelimiter();
                if (met && inDoctype) {
                    // An inner declaration ended: back to the body of the declaration.
                    delimiter = nullptr;
                    construct = Construct::kDoctypeBody;
                    type = kNodeDeclaration;
                    constructFailed = false;
                    lastInnerClose = pos;
                } else if (met) {
                    // "/>" makes an element empty only when the '/' follows the name, a space or a
                    // quote: "<a />" and "<a b="c"/>" are empty, "<a x/>" is not.
                    if (type == kNodeElement && last1 == '/')
                        node.isEmpty = last2 == 0 || IsWhiteSpace(last2) || IsQuote(last2);
                    end = pos + 1;
                    break;
                }
            }
            last2 = last1;
            // A double-byte character is remembered as a byte that is neither quote nor space.
            last1 = singleByte ? c : '\x01';
        }
        // Records whole-character starts for closesLongDelimiter; the name branch above updates
        // them the same way.
        secondPreviousCharStart = previousCharStart;
        previousCharStart = pos;
        pos += step;
    }

    token.next = end;
    node.start = nodeStart;
    node.length = end - nodeStart;
    // Any recorded failure overrides the chosen type, and its message takes the place of the name.
    if (!failure.empty()) {
        node.type = kNodeFailed;
        node.text = std::move(failure);
        node.isEmpty = false;
    } else {
        node.type = type;
        // Only elements and instructions carry a name, and only an element can stay marked empty.
        if (type == kNodeElement || type == kNodeProcessingInstruction) node.text = std::move(name);
        if (type != kNodeElement) node.isEmpty = false;
    }
    return node.type;
}
