// Navigation over the element index (main and child positions) and reading an element's text.
#include <cstring>

#include "platform/Text.h"
#include "xml/XmlReader.h"

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes that end an element's name when it is looked up (the text's NUL ends it too).
bool EndsLookupName(char c) { return c == '\0' || std::strchr(" \t\n\r<>=\\/?!", c) != nullptr; }

// CDATA content starts 9 bytes into the node and is 12 bytes shorter than it: "<![CDATA[ab]]>" is
// 14 bytes and gives "ab".
constexpr int kCDataOpenLength = 9;     // "<![CDATA["
constexpr int kCDataMarkupLength = 12;  // "<![CDATA[" and "]]>"
constexpr int kMostReferenceCharsBeforeSemicolon = 7;

struct NamedEntity {
    const char* name;  // without the '&', with the ';'
    char replacement;
};
constexpr NamedEntity kNamedEntities[] = {
    {"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'},
};

// Returns -1 both for a byte that is no digit and for a digit outside the base, so '9' in base 8
// or 'a' in base 10 ends ReadNumber's digits.
int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Reads a number the way the runtime's strtol does, within [from, to): leading white space,
// a sign, in base 16 an optional 0x or 0X, then the digits up to the first that is not one.
long ReadNumber(const char* from, const char* to, int base) {
    const char* p = from;
    while (p < to && (IsWhiteSpace(*p) || *p == '\v' || *p == '\f')) ++p;
    bool negative = false;
    // A sign is accepted, so "&#-65;" reads -65; after the cast and mask below that is 65471,
    // which is rejected.
    if (p < to && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (base == 16 && to - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        DigitValue(p[2], 16) >= 0)
        p += 2;
    long value = 0;
    for (int digit; p < to && (digit = DigitValue(*p, base)) >= 0; ++p)
        value = value * base + digit;
    return negative ? -value : value;
}

// Decodes "&#...;" at text[0] == '&'. On success appends the character and returns the bytes
// used; 0 when the reference fails.
int DecodeCharacterReference(const char* text, platform::StoredEncoding encoding,
                             std::string& out) {
    // text[1] is '#', so the digits start after "&#"; only a lower-case 'x' selects base 16.
    const char* digits = text + 2;
    int base = 10;
    if (*digits == 'x') {
        base = 16;
        ++digits;
    }
    // The ';' may lie after the decoded run, but never after the text's terminating NUL.
    const char* semicolon = nullptr;
    const char* p = digits;
    for (int passed = 0; passed <= kMostReferenceCharsBeforeSemicolon && *p != '\0'; ++passed) {
        if (*p == ';') {
            semicolon = p;
            break;
        }
        // Stepping by whole characters keeps a trail byte equal to ';' from ending the reference
        // in a double-byte text.
        p += platform::CharLength(p, encoding);
    }
    if (!semicolon) return 0;
    // Masking keeps the low 16 bits, so 65601 becomes 65. "&#x41;" reads 0x41 = 65, appends 'A'
    // and reports 6 bytes used; "&#256;" gives 256 and fails.
    const unsigned code = static_cast<unsigned>(ReadNumber(digits, semicolon, base)) & 0xFFFF;
    // The runtime's default locale turns only the codes 1 to 255 into a character: that byte.
    if (code == 0 || code > 255) return 0;
    out.push_back(static_cast<char>(code));
    // The count includes the '&', so the caller skips the whole reference.
    return static_cast<int>(semicolon + 1 - text);
}

}  // namespace

std::string CXmlReader::DecodeText(const char* text, int length,
                                   platform::StoredEncoding encoding) {
    std::string out;
    // A null text or a non-positive length yields the empty string.
    if (!text || length <= 0) return out;
    out.reserve(static_cast<std::size_t>(length));
    int i = 0;
    while (i < length) {
        const char c = text[i];
        if (c != '&') {
            int bytes = static_cast<int>(platform::CharLength(text + i, encoding));
            // A character is cut to the bytes left in the run, so a lead byte at the run's end
            // never copies past length.
            if (bytes > length - i) bytes = length - i;
            out.append(text + i, static_cast<std::size_t>(bytes));
            i += bytes;
            continue;
        }
        // text[i + 1] may lie past length; the header requires the text to lie inside the
        // document, so this reads at most its terminating NUL.
        if (text[i + 1] == '#') {
            int used = DecodeCharacterReference(text + i, encoding, out);
            // A failed reference emits only the '&' and resumes at the '#', so "&#;" comes out
            // unchanged.
            i += used > 0 ? used : 1;
            if (used == 0) out.push_back('&');
            continue;
        }
        bool replaced = false;
        for (const NamedEntity& entity : kNamedEntities) {
            const int nameLength = static_cast<int>(std::strlen(entity.name));
            // Each name includes its ';' and must fit inside the run, so "&amp;" becomes '&' while
            // "&amp" without ';' is copied as it is.
            if (i + 1 + nameLength <= length &&
                std::memcmp(text + i + 1, entity.name, static_cast<std::size_t>(nameLength)) == 0) {
                out.push_back(entity.replacement);
                i += 1 + nameLength;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out.push_back('&');
            ++i;
        }
    }
    return out;
}

// Skips white space after the '<', takes bytes up to EndsLookupName, then requires the exact
// length, so "ab" does not match an element named "abc".
bool CXmlReader::NameMatches(int position, const char* name) const {
    const char* text = document.c_str();
    const int size = static_cast<int>(document.size());
    int offset = Record(position).start + 1;
    while (offset < size && IsWhiteSpace(text[offset])) ++offset;
    int nameEnd = offset;
    while (nameEnd < size && !EndsLookupName(text[nameEnd])) ++nameEnd;
    const std::size_t nameLength = std::strlen(name);
    return static_cast<std::size_t>(nameEnd - offset) == nameLength &&
           std::memcmp(text + offset, name, nameLength) == 0;
}

// Continues after the current main element among its siblings, or starts at the parent's first
// child when there is none; straight after SetDocument that is the root element. A null or empty
// name takes the next element of any name.
bool CXmlReader::FindMainElement(const char* name) {
    const bool anyName = !name || !*name;
    int candidate =
        mainPosition ? Record(mainPosition).nextSibling : Record(parentPosition).firstChild;
    for (; candidate != 0; candidate = Record(candidate).nextSibling) {
        if (anyName || NameMatches(candidate, name)) {
            mainPosition = candidate;
            parentPosition = Record(candidate).parent;
            // A new main element starts its child search from its first child.
            childPosition = 0;
            return true;
        }
    }
    return false;
}

bool CXmlReader::FindChildElement(const char* name) {
    // With no main element yet, the first element under the parent becomes main, so a child search
    // works right after SetDocument.
    if (!mainPosition && !FindMainElement(nullptr)) return false;
    // Unlike FindMainElement, a null name never matches here.
    if (!name) return false;
    int candidate =
        childPosition ? Record(childPosition).nextSibling : Record(mainPosition).firstChild;
    for (; candidate != 0; candidate = Record(candidate).nextSibling) {
        if (NameMatches(candidate, name)) {
            childPosition = candidate;
            mainPosition = Record(candidate).parent;
            // Main and parent are re-derived from the found child; they keep the values they had,
            // since the child hangs under the main element.
            parentPosition = Record(mainPosition).parent;
            return true;
        }
    }
    return false;
}

std::string CXmlReader::GetChildText() const {
    return childPosition ? ElementText(childPosition) : std::string();
}

std::string CXmlReader::ElementText(int position) const {
    const ElementRecord& element = Record(position);
    // An element with child elements, or one that is only a start tag (empty or not ended), has no
    // text.
    if (element.firstChild != 0 || element.StartTagLength() == element.length) return {};
    const char* text = document.c_str();
    const int size = static_cast<int>(document.size());
    const int contentStart = element.start + element.StartTagLength();
    int contentEnd = element.start + element.length - element.EndTagLength();
    // The clamp keeps the content end inside the document text.
    if (contentEnd > size) contentEnd = size;
    if (contentStart < 0 || contentStart >= contentEnd) return {};

    int firstLt = contentStart;
    // Stepping by characters keeps a trail byte equal to '<' from being taken for markup.
    while (firstLt < contentEnd && text[firstLt] != '<')
        firstLt += static_cast<int>(platform::CharLength(text + firstLt, encoding));
    // Content without any markup is decoded as one run.
    if (firstLt >= contentEnd)
        return DecodeText(text + contentStart, contentEnd - contentStart, encoding);

    // Mixed content: keep text and CDATA, drop comments, instructions and white-space-only runs.
    std::string result;
    NameToken token;
    token.next = contentStart;
    XmlNode node;
    // Each ScanNode call resumes at token.next, so the loop walks the content node by node until
    // it reaches the end tag's offset.
    while (token.next < contentEnd) {
        const int type = ScanNode(token, node);
        if (type == kNodeEndOfDocument) break;
        if (type == kNodeText) {
            result += DecodeText(text + node.start, node.length, encoding);
        } else if (type == kNodeCData && node.length > kCDataMarkupLength) {
            result.append(text + node.start + kCDataOpenLength,
                          static_cast<std::size_t>(node.length - kCDataMarkupLength));
        }
    }
    return result;
}
