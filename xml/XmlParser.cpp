// Parsing a document into the element index: SetDocument, ParseElements and the segmented index.
#include <cstring>
#include <string>

#include "xml/XmlDeclaration.h"
#include "xml/XmlReader.h"

namespace {

// Room for six open elements before the stack must grow.
constexpr int kInitialStackRoom = 6;

// An end tag's name closes a start tag of the same name, or one whose name goes on with '=', '['
// or ']' after it.
bool EndTagMatches(const std::string& startName, const char* endName, std::size_t endLength) {
    if (startName.size() < endLength || startName.compare(0, endLength, endName, endLength) != 0)
        return false;
    // For example "</a>" closes "<a>", "<a=1>" or "<a[x]>", whose scanned names are "a", "a=1" and
    // "a[x]", but not "<ab>".
    if (startName.size() == endLength) return true;
    char next = startName[endLength];
    return next == '=' || next == '[' || next == ']';
}

}  // namespace

// Parsing the empty text gives the document record and the error "Empty document".
CXmlReader::CXmlReader() { SetDocument(nullptr); }

bool CXmlReader::SetDocument(const char* text) {
    return SetDocument(std::string(text ? text : ""));
}

bool CXmlReader::SetDocument(const std::string& text) {
    document = text;
    // The encoding is set before parsing, since ScanNode steps characters by it.
    encoding = DeclaresUtf8Encoding(document) ? platform::StoredEncoding::kUtf8
                                              : platform::StoredEncoding::kAnsi;
    // Cleared first because SetErrorOnce keeps only the first message of a parse.
    errorText.clear();
    Parse();
    return IsWellFormed();
}

// Well-formed needs no ill-formed mark on the document record and exactly one top-level element.
bool CXmlReader::IsWellFormed() const {
    const ElementRecord& root = Record(0);
    return !(root.levelAndFlags & ElementRecord::kIllFormed) && root.firstChild != 0 &&
           Record(root.firstChild).nextSibling == 0;
}

const ElementRecord* CXmlReader::GetRecord(int position) const {
    // Positions from nextFreePosition on hold no record of the current document, even when the
    // index has room for them.
    if (position < 0 || position >= nextFreePosition) return nullptr;
    return &Record(position);
}

ElementRecord& CXmlReader::Record(int position) {
    // The high bits pick the segment and the low 16 bits the record in it: position 70000 is
    // segment 1, record 4464.
    return segments[static_cast<std::size_t>(position >> kSegmentBits)]
                   [static_cast<std::size_t>(position & (kSegmentRecords - 1))];
}

const ElementRecord& CXmlReader::Record(int position) const {
    return segments[static_cast<std::size_t>(position >> kSegmentBits)]
                   [static_cast<std::size_t>(position & (kSegmentRecords - 1))];
}

void CXmlReader::Parse() {
    parentPosition = mainPosition = childPosition = 0;
    nextFreePosition = 1;
    // Offsets are int, so a longer text is parsed as far as INT32_MAX - 2.
    const int length = document.size() > static_cast<std::size_t>(INT32_MAX - 2)
                           ? INT32_MAX - 2
                           : static_cast<int>(document.size());
    // Starts with room for one element per 64 bytes plus 8, so a 6,400-byte text gets 108 records,
    // but never more than one new segment per call.
    GrowIndex(length / 64 + 8);
    // The document record is reset because the index is reused from one document to the next.
    Record(0) = ElementRecord{};

    if (document.empty()) {
        errorText = "Empty document";
    } else {
        NameToken token;
        int first = ParseElements(0, token);
        // The document record spans the whole text.
        Record(0).length = length;
        if (first == 0) {
            errorText = "No root element";
        } else {
            Record(0).firstChild = first;
            // A sibling keeps the first element as root; IsWellFormed then fails through the
            // sibling link rather than the ill-formed mark.
            if (Record(first).nextSibling != 0) errorText = "Root element has sibling";
        }
    }
    // Positions are reset again so that navigation starts from the document record.
    parentPosition = mainPosition = childPosition = 0;
}

int CXmlReader::ParseElements(int underPosition, NameToken& token) {
    std::vector<OpenElement> stack;
    stack.reserve(kInitialStackRoom);
    int firstCreated = 0;
    int currentParent = underPosition;
    // Levels count from the element the parse runs under, 0 for the document.
    const int baseLevel = underPosition == 0 ? 0 : Record(underPosition).Level();
    XmlNode node;

    for (;;) {
        switch (ScanNode(token, node)) {
            case kNodeElement: {
                // Growth happens before the position is taken, so the new record always has a
                // slot.
                if (nextFreePosition == capacity) GrowIndex(0);
                const int position = nextFreePosition++;
                if (firstCreated == 0) firstCreated = position;
                ElementRecord& record = Record(position);
                record = ElementRecord{};
                record.parent = currentParent;
                ElementRecord& parent = Record(currentParent);
                // A first child's previousSibling points at itself; later children are appended at
                // the tail found through it, in constant time, and it then points at the new last
                // child.
                if (parent.firstChild == 0) {
                    parent.firstChild = position;
                    record.previousSibling = position;
                } else {
                    ElementRecord& first = Record(parent.firstChild);
                    const int lastChild = first.previousSibling;
                    Record(lastChild).nextSibling = position;
                    record.previousSibling = lastChild;
                    first.previousSibling = position;
                }
                const int depth = static_cast<int>(stack.size());
                record.levelAndFlags =
                    static_cast<std::uint32_t>(baseLevel + depth) & ElementRecord::kLevelMask;
                record.start = node.start;
                record.length = node.length;
                // Until an end tag is met the element spans only its start tag; an empty tag keeps
                // it so.
                record.SetStartTagLength(node.length);
                // Only a start tag not closed by "/>" opens an element that later elements attach
                // to.
                if (!node.isEmpty) {
                    if (stack.size() == stack.capacity()) stack.reserve(stack.capacity() * 2 + 6);
                    stack.push_back({node, position});
                    currentParent = position;
                }
                break;
            }
            case kNodeEndTag: {
                const char* endName = document.c_str() + token.first;
                // token.first and token.last are inclusive, hence the + 1.
                const std::size_t endLength =
                    static_cast<std::size_t>(token.last - token.first + 1);
                const std::string endNameText(endName, endLength);
                std::size_t match = stack.size();
                // Searches from the innermost open element outwards for one the end tag can close.
                while (match > 0 && !EndTagMatches(stack[match - 1].node.text, endName, endLength))
                    --match;
                // An end tag that closes nothing marks the document ill-formed and is otherwise
                // ignored; the open elements stay as they are.
                if (match == 0) {
                    SetIllFormed();
                    SetErrorOnce("No start tag for end tag '" + endNameText + "' at offset " +
                                 std::to_string(node.start));
                    break;
                }
                const OpenElement matched = stack[match - 1];
                ElementRecord& element = Record(matched.position);
                element.length = node.start + node.length - element.start;
                element.SetEndTagLength(node.length);
                // Elements opened inside the matched one that lack their own end tags are closed
                // as not ended, innermost first, leaving the matched element on top for the pop
                // below.
                if (match < stack.size()) {
                    SetIllFormed();
                    const OpenElement& innermost = stack.back();
                    SetErrorOnce("End tag '" + endNameText + "' at offset " +
                                 std::to_string(node.start + 1) + " does not match start tag '" +
                                 innermost.node.text + "' at offset " +
                                 std::to_string(innermost.node.start));
                    while (stack.size() > match) CloseNotEnded(stack, currentParent);
                }
                stack.pop_back();
                // Children attach to the matched element's parent from here on.
                currentParent = Record(matched.position).parent;
                break;
            }
            case kNodeFailed:
                // A failed node marks the document ill-formed, and parsing goes on after the
                // construct the scanner skipped.
                SetIllFormed();
                SetErrorOnce(node.text);
                break;
            case kNodeEndOfDocument:
                if (!stack.empty()) {
                    SetIllFormed();
                    const OpenElement& innermost = stack.back();
                    SetErrorOnce("Element '" + innermost.node.text + "' at offset " +
                                 std::to_string(innermost.node.start) + " not ended");
                    while (!stack.empty()) CloseNotEnded(stack, currentParent);
                }
                // Returns the first element created, which under the document record is the root
                // element; 0 when there was none.
                return firstCreated;
            default:
                break;  // text, white space, comments, instructions, CDATA, declarations
        }
    }
}

// Closes the innermost open element as not ended: it keeps only its start tag, and its children
// move up to follow it in its parent's child list.
void CXmlReader::CloseNotEnded(std::vector<OpenElement>& stack, int& currentParent) {
    const int position = stack.back().position;
    ElementRecord& element = Record(position);
    const int parentPosition = element.parent;
    element.levelAndFlags |= ElementRecord::kNotEnded;
    element.SetEndTagLength(0);
    // The element now spans only its start tag.
    element.length = element.StartTagLength();
    if (element.firstChild != 0) {
        const int firstMoved = element.firstChild;
        const int lastMoved = Record(firstMoved).previousSibling;
        // Every child is re-parented before the links move, so the whole run follows the element.
        for (int child = firstMoved; child != 0; child = Record(child).nextSibling)
            Record(child).parent = parentPosition;
        // The element is its parent's last child, since everything after its start lies inside it.
        element.nextSibling = firstMoved;
        Record(firstMoved).previousSibling = position;
        // For parent P with children A and X, where X has c1 and c2: afterwards P's children are
        // A, X, c1, c2, c1 points back at X, and A's ring pointer names c2 as the last child.
        Record(Record(parentPosition).firstChild).previousSibling = lastMoved;
        element.firstChild = 0;
    }
    stack.pop_back();
    currentParent = parentPosition;
}

// Grows the index to hold at least wanted records (0: the next free position and half of it
// again), adding at most one segment per call so that growth never copies more than one segment.
void CXmlReader::GrowIndex(int wanted) {
    // For example, with nextFreePosition 100 the index grows to 150 records.
    if (wanted == 0) wanted = nextFreePosition + nextFreePosition / 2;
    // Room for the next record is the point of growing while parsing.
    if (wanted <= nextFreePosition) wanted = nextFreePosition + 1;
    if (capacity >= wanted) return;

    // The segment that holds the last slot already allocated.
    const int lastSegment = capacity > 0 ? (capacity - 1) >> kSegmentBits : 0;
    int newSegment = (wanted - 1) >> kSegmentBits;
    // Capping at the next segment: with capacity 65,536 and 200,000 wanted, only segment 1 is
    // added and capacity becomes 131,072.
    if (newSegment > lastSegment + 1) {
        newSegment = lastSegment + 1;
        wanted = (lastSegment + 2) * kSegmentRecords;
    }
    if (static_cast<std::size_t>(newSegment) >= segments.size())
        segments.resize(static_cast<std::size_t>(2 * newSegment + 4));
    // A segment being left behind is filled to its full 65,536 records, since Record assumes every
    // segment below the last is full.
    if (newSegment > lastSegment)
        segments[static_cast<std::size_t>(lastSegment)].resize(kSegmentRecords);
    // Resizing keeps the records the segment already holds.
    segments[static_cast<std::size_t>(newSegment)].resize(
        static_cast<std::size_t>(wanted - newSegment * kSegmentRecords));
    capacity = wanted;
}
