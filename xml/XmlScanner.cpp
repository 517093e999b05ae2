// ScanNode: the state machine that reads one markup node of the document text.
//
// The scanner reads the node one character at a time (in a document read in the ANSI code page a
// double-byte character is one step; a UTF-8 document goes byte by byte) and its mode says what
// the characters so far were:
//
//   kStart            nothing yet
//   kWhiteSpace       white space only
//   kAfterLt          "<"
//   kAfterLtBang      "<!"
//   kAfterLtBangDash  "<!-"
//   kAfterLtBangBracket "<!["
//   kDoctypeBody      inside "<!D..." between its inner declarations
//   kName             the name of a start tag, end tag or processing instruction
//   kText             text, up to "<" (not taken) or ">" (taken)
//   kStartTag         a start tag after its name, up to ">" outside a quoted attribute value
//   kSkipTag          a construct that failed, up to "<" (not taken) or ">" outside a quoted value
//   kDeclaration      "<!E", "<!A" or "<!N", up to ">" outside quotes of either kind
//   kToDelimiter      an end tag, processing instruction, comment or CDATA section, up to its
//                     closing delimiter (">", "?>", "-->", "]]>") made of whole characters
//   kDone             the node ended
//
// The node's type says which closing delimiter is awaited, so it is not kept apart. Inside a
// document type declaration, inner declarations, comments and processing instructions are
// scanned by the same states, and meeting their delimiter returns to kDoctypeBody instead of
// ending the node. A failure is recorded once and the construct is skipped; the node then comes
// out as a failed node whatever follows (text that runs out replaces the message).
//
// On entry token.next is the offset to read from (clamped to the text). On return the node's
// type, start, length, empty mark and text (tag name or failure message) are in node, token.next
// lies just past the node, and for an end tag token.first/token.last hold its name (an end tag
// inside a document type declaration sets them too). Scanning never reads past the first NUL
// byte or the end of the text.
#include <climits>
#include <string>

#include "platform/Text.h"
#include "xml/XmlReader.h"

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsQuote(char c) { return c == '"' || c == '\''; }

// 'A'..'Z', '_', ':', and every byte from 0x61 up (lower case letters, "{|}~", 0x7F, high bytes).
bool IsNameStart(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') || byte == '_' || byte == ':' || byte >= 0x61;
}

bool EndsName(char c) { return IsWhiteSpace(c) || c == '/' || c == '>'; }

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

// The delimiter that closes a construct of this type; it always ends with '>'.
const char* ClosingDelimiter(int type) {
    switch (type) {
        case kNodeProcessingInstruction:
            return "?>";
        case kNodeComment:
            return "-->";
        case kNodeCData:
            return "]]>";
        default:
            return ">";
    }
}

class MarkupScanner {
public:
    MarkupScanner(const std::string& document, platform::StoredEncoding encoding, NameToken& token);
    void Scan(XmlNode& node);

private:
    enum class Mode {
        kStart,
        kWhiteSpace,
        kAfterLt,
        kAfterLtBang,
        kAfterLtBangDash,
        kAfterLtBangBracket,
        kDoctypeBody,
        kName,
        kText,
        kStartTag,
        kSkipTag,
        kDeclaration,
        kToDelimiter,
        kDone,
    };

    char ByteAt(int offset) const { return offset < size ? text[offset] : '\0'; }
    int CharLength(int offset) const;
    void Step(char c, bool singleByte);

    // One function per state; each reads the character at pos.
    void Start(char c);
    void WhiteSpace(char c);
    void AfterLt(char c, bool singleByte);
    void AfterLtBang(char c);
    void AfterLtBangDash(char c);
    void AfterLtBangBracket(char c);
    void DoctypeBody(char c);
    void Name(char c, bool singleByte);
    void Text(char c, bool singleByte);
    void StartTag(char c, bool singleByte);
    void SkipTag(char c, bool singleByte);
    void Declaration(char c, bool singleByte);

    bool TakeAttributeQuoting(char c);
    void AwaitDelimiter(char c, bool singleByte, bool taken);
    bool DelimiterMet() const;
    void CloseConstruct();
    void Await(int nodeType);
    void Fail(const char* what);
    void EndAt(int offset);
    void EndOfText();

    const char* const text;
    const int size;
    const platform::StoredEncoding encoding;
    NameToken& token;
    const int nodeStart;
    int pos;
    Mode mode = Mode::kStart;
    int type = kNodeFailed;
    int end = -1;
    std::string failure;  // the node's first failure; once set the node comes out failed
    bool isEmpty = false;
    std::string name;
    int nameStart = -1;

    // Document type declaration: whether inside one, and the '>' of its last inner declaration.
    bool inDoctype = false;
    int lastInnerClose = -1;

    // Quoting while a delimiter is awaited; Await resets them.
    bool awaitingValue = false;
    char valueQuote = 0;
    bool inDoubleQuotes = false;
    bool inSingleQuotes = false;
    char last1 = 0, last2 = 0;  // the last two characters seen while awaiting the delimiter

    // Starts of the two characters before pos, so that a delimiter matches whole characters.
    int previousCharStart = -1;
    int secondPreviousCharStart = -1;
};

// Offsets are 32-bit; a longer text is scanned as far as they reach.
int ScannableSize(const std::string& document) {
    return document.size() > static_cast<std::size_t>(INT_MAX - 2)
               ? INT_MAX - 2
               : static_cast<int>(document.size());
}

int ClampedStart(int next, int size) { return next < 0 ? size : (next > size ? size : next); }

MarkupScanner::MarkupScanner(const std::string& document, platform::StoredEncoding encoding,
                             NameToken& token)
    : text(document.c_str()),
      size(ScannableSize(document)),
      encoding(encoding),
      token(token),
      nodeStart(ClampedStart(token.next, size)),
      pos(nodeStart) {}

int MarkupScanner::CharLength(int offset) const {
    return offset + 1 < size ? static_cast<int>(platform::CharLength(text + offset, encoding)) : 1;
}

void MarkupScanner::Scan(XmlNode& node) {
    node = XmlNode{};
    if (ByteAt(pos) == '\0') {
        node.type = kNodeEndOfDocument;
        node.start = pos;
        token.next = pos;
        return;
    }
    while (mode != Mode::kDone) {
        const char c = ByteAt(pos);
        if (c == '\0') {
            EndOfText();
            break;
        }
        const int step = CharLength(pos);
        Step(c, step == 1);
        if (mode == Mode::kDone) break;
        secondPreviousCharStart = previousCharStart;
        previousCharStart = pos;
        pos += step;
    }

    token.next = end;
    node.start = nodeStart;
    node.length = end - nodeStart;
    if (!failure.empty()) {
        node.type = kNodeFailed;
        node.text = std::move(failure);
    } else {
        node.type = type;
        node.isEmpty = isEmpty;
        if (type == kNodeElement || type == kNodeProcessingInstruction) node.text = std::move(name);
    }
}

void MarkupScanner::Step(char c, bool singleByte) {
    switch (mode) {
        case Mode::kStart:
            return Start(c);
        case Mode::kWhiteSpace:
            return WhiteSpace(c);
        case Mode::kAfterLt:
            return AfterLt(c, singleByte);
        case Mode::kAfterLtBang:
            return AfterLtBang(c);
        case Mode::kAfterLtBangDash:
            return AfterLtBangDash(c);
        case Mode::kAfterLtBangBracket:
            return AfterLtBangBracket(c);
        case Mode::kDoctypeBody:
            return DoctypeBody(c);
        case Mode::kName:
            return Name(c, singleByte);
        case Mode::kText:
            return Text(c, singleByte);
        case Mode::kStartTag:
            return StartTag(c, singleByte);
        case Mode::kSkipTag:
            return SkipTag(c, singleByte);
        case Mode::kDeclaration:
            return Declaration(c, singleByte);
        case Mode::kToDelimiter:
            return AwaitDelimiter(c, singleByte, false);
        case Mode::kDone:
            return;
    }
}

// The first character decides between markup, white space and text.
void MarkupScanner::Start(char c) {
    if (c == '<') {
        mode = Mode::kAfterLt;
    } else if (IsWhiteSpace(c)) {
        type = kNodeWhiteSpace;
        mode = Mode::kWhiteSpace;
    } else {
        Await(kNodeText);
    }
}

// White space stays white space until markup starts; anything else makes the run text.
void MarkupScanner::WhiteSpace(char c) {
    if (c == '<') {
        EndAt(pos);
    } else if (!IsWhiteSpace(c)) {
        Await(kNodeText);
    }
}

// After "<": an end tag, a start tag, "<!..." or a processing instruction.
void MarkupScanner::AfterLt(char c, bool singleByte) {
    if (singleByte && c == '/') {
        Await(kNodeEndTag);
        nameStart = pos + 1;
        mode = Mode::kName;
    } else if (IsNameStart(c)) {
        Await(kNodeElement);
        nameStart = pos;
        mode = Mode::kName;
    } else if (c == '!') {
        mode = Mode::kAfterLtBang;
    } else if (c == '?') {
        Await(kNodeProcessingInstruction);
        nameStart = pos + 1;
        mode = Mode::kName;
    } else {
        Fail("tag name character");
    }
}

// After "<!": a comment, a CDATA section, a document type or an inner declaration. Only a
// keyword's first letter is looked at; a document type declaration does not nest.
void MarkupScanner::AfterLtBang(char c) {
    if (c == '-') {
        mode = Mode::kAfterLtBangDash;
    } else if (c == '[' && !inDoctype) {
        mode = Mode::kAfterLtBangBracket;
    } else if (c == 'D' && !inDoctype) {
        inDoctype = true;
        type = kNodeDeclaration;
        mode = Mode::kDoctypeBody;
    } else if (c == 'E' || c == 'A' || c == 'N') {
        Await(kNodeDeclaration);
    } else {
        Fail("! tag");
    }
}

// After "<!-": a second '-' opens a comment.
void MarkupScanner::AfterLtBangDash(char c) {
    if (c == '-') {
        Await(kNodeComment);
    } else {
        Fail("comment tag");
    }
}

// After "<![": a 'C' opens a CDATA section.
void MarkupScanner::AfterLtBangBracket(char c) {
    if (c == 'C') {
        Await(kNodeCData);
    } else {
        Fail("tag");
    }
}

// Between inner declarations of a document type: '<' starts one, '>' ends the whole node.
void MarkupScanner::DoctypeBody(char c) {
    if (c == '<') {
        mode = Mode::kAfterLt;
    } else if (c == '>') {
        type = kNodeDeclaration;
        EndAt(pos + 1);
    }
}

// A name runs up to white space, '/' or '>', which the construct's own state then reads.
void MarkupScanner::Name(char c, bool singleByte) {
    if (!singleByte || !EndsName(c)) return;
    if (type == kNodeEndTag) {
        token.first = nameStart;
        token.last = pos - 1;
    } else {
        name.assign(text + nameStart, static_cast<std::size_t>(pos - nameStart));
    }
    Await(type);
    Step(c, singleByte);
}

// Text ends before the next '<', or with a '>'.
void MarkupScanner::Text(char c, bool singleByte) {
    if (c == '<') return EndAt(pos);
    AwaitDelimiter(c, singleByte, false);
}

// A start tag: a '>' inside a quoted attribute value does not close it.
void MarkupScanner::StartTag(char c, bool singleByte) {
    AwaitDelimiter(c, singleByte, TakeAttributeQuoting(c));
}

// A failed construct is skipped like a start tag, but a '<' starts the next node.
void MarkupScanner::SkipTag(char c, bool singleByte) {
    if (c == '<') return EndAt(pos);
    AwaitDelimiter(c, singleByte, TakeAttributeQuoting(c));
}

// A declaration: quotes of either kind hide a '>', and one kind hides the other.
void MarkupScanner::Declaration(char c, bool singleByte) {
    bool taken = true;
    if (c == '"' && !inSingleQuotes) {
        inDoubleQuotes = !inDoubleQuotes;
    } else if (c == '\'' && !inDoubleQuotes) {
        inSingleQuotes = !inSingleQuotes;
    } else {
        taken = inDoubleQuotes || inSingleQuotes;
    }
    AwaitDelimiter(c, singleByte, taken);
}

// Follows attribute values: a quote right after "=" (white space between allowed) opens a value
// that only the same quote closes. True when the character belongs to that bookkeeping.
bool MarkupScanner::TakeAttributeQuoting(char c) {
    if (valueQuote) {
        if (c == valueQuote) valueQuote = 0;
        return true;
    }
    if (awaitingValue) {
        if (IsWhiteSpace(c)) return true;
        awaitingValue = false;
        if (IsQuote(c)) {
            valueQuote = c;
            return true;
        }
    }
    if (c == '=' && last1 != '=') {
        awaitingValue = true;
        return true;
    }
    return false;
}

// What every state awaiting a delimiter does last: a '>' its own rules did not take may close
// the construct; otherwise the character is remembered for the next delimiter and "/>" checks.
void MarkupScanner::AwaitDelimiter(char c, bool singleByte, bool taken) {
    if (!taken && c == '>' && DelimiterMet()) return CloseConstruct();
    last2 = last1;
    // A double-byte character is remembered as a byte that is neither quote nor space.
    last1 = singleByte ? c : '\x01';
}

// True when the whole characters just before pos spell the delimiter less its final '>'.
bool MarkupScanner::DelimiterMet() const {
    const char* const delimiter = ClosingDelimiter(type);
    const int delimiterLength = static_cast<int>(std::char_traits<char>::length(delimiter));
    if (delimiterLength == 1) return true;
    if (pos <= delimiterLength) return false;
    const int starts[2] = {previousCharStart, secondPreviousCharStart};
    for (int i = 0; i < delimiterLength - 1; ++i) {
        int offset = pos - 1 - i;
        if (starts[i] != offset || text[offset] != delimiter[delimiterLength - 2 - i]) return false;
    }
    return true;
}

// The '>' at pos closed a construct: an inner one returns to the document type's body, any other
// ends the node.
void MarkupScanner::CloseConstruct() {
    if (inDoctype) {
        mode = Mode::kDoctypeBody;
        type = kNodeDeclaration;
        lastInnerClose = pos;
        return;
    }
    // "/>" is an empty tag unless the '/' ends an unquoted attribute value.
    if (type == kNodeElement && last1 == '/')
        isEmpty = last2 == 0 || IsWhiteSpace(last2) || IsQuote(last2);
    EndAt(pos + 1);
}

// The node's type is known: from here its closing delimiter is awaited.
void MarkupScanner::Await(int nodeType) {
    type = nodeType;
    switch (nodeType) {
        case kNodeText:
            mode = Mode::kText;
            break;
        case kNodeElement:
            mode = Mode::kStartTag;
            break;
        case kNodeFailed:
            mode = Mode::kSkipTag;
            break;
        case kNodeDeclaration:
            mode = Mode::kDeclaration;
            break;
        default:
            mode = Mode::kToDelimiter;
            break;
    }
    awaitingValue = false;
    valueQuote = 0;
    inDoubleQuotes = inSingleQuotes = false;
    last1 = last2 = 0;
}

// Records the node's first failure (inside a document type, at its last inner '>') and skips
// the rest of the construct.
void MarkupScanner::Fail(const char* what) {
    if (failure.empty()) {
        int offset = (inDoctype && lastInnerClose >= 0) ? lastInnerClose : nodeStart;
        failure = std::string("Incorrect ") + what + " at offset " + std::to_string(offset);
    }
    Await(kNodeFailed);
}

void MarkupScanner::EndAt(int offset) {
    end = offset;
    mode = Mode::kDone;
}

// The text ended inside the node: only white space and text may end that way; anything else is
// reported unterminated, replacing an earlier failure.
void MarkupScanner::EndOfText() {
    if (mode != Mode::kWhiteSpace && mode != Mode::kText)
        failure = std::string(UnterminatedWhat(type, inDoctype)) + " at offset " +
                  std::to_string(nodeStart) + " unterminated";
    EndAt(pos);
}

}  // namespace

int CXmlReader::ScanNode(NameToken& token, XmlNode& node) const {
    MarkupScanner(document, encoding, token).Scan(node);
    return node.type;
}
