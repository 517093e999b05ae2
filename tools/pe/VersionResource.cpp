// VS_VERSIONINFO is a tree of nodes: length, value length, type (1 text, 0 binary), a UTF-16 key,
// then the value and the children, each 32-bit aligned. The root's value is VS_FIXEDFILEINFO;
// its children are StringFileInfo (tables of strings) and VarFileInfo (the translation).
#include "tools/pe/VersionResource.h"

#include <algorithm>

#include "tools/common/ByteView.h"
#include "tools/common/LittleEndian.h"
#include "tools/common/ToolException.h"
#include "tools/common/Utf16Text.h"

namespace sfxpack {

namespace {

constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kFixedInfoStructVersion = 0x00010000;
// Thirteen 32-bit fields, the count BuildVersionResource appends below and the size
// ParseVersionResource requires before it reads any version from them.
constexpr std::uint32_t kFixedInfoBytes = 52;
constexpr std::uint32_t kFileFlagsMask = 0x3F;  // VS_FFI_FILEFLAGSMASK
constexpr std::uint32_t kFileOsNtWindows32 = 0x00040004;
constexpr std::uint32_t kFileTypeApplication = 1;
constexpr std::uint16_t kLanguageUsEnglish = 0x0409;
constexpr std::uint16_t kCodePageUtf16 = 1200;
// The node's type field; ReadNode doubles a value length into bytes only for kTextValue.
constexpr std::uint16_t kTextValue = 1, kBinaryValue = 0;
// Keys, values and children each start at a multiple of four bytes.
constexpr std::uint64_t kNodeAlignment = 4;

// One node; `valueLength` is in 16-bit units for text, in bytes for binary values.
std::string Node(const std::string& key, std::uint16_t type, const std::string& value,
                 std::uint16_t valueLength, const std::vector<std::string>& children) {
    // Six zero bytes reserve the header (length, value length, type), which is filled in at the
    // end once the node's full size is known.
    std::string out(6, '\0');
    // The key keeps a terminating 16-bit zero, which ReadNode relies on to find where the key
    // ends.
    out += Utf8ToUtf16Le(key, "a version key") + std::string(2, '\0');
    // After the 6-byte header, the key "Comments" (8 units, 16 bytes) plus its 2-byte terminator
    // ends at 24, already a multiple of four; "VS_VERSION_INFO" (30 bytes plus 2) ends at 38 and
    // is padded to 40.
    PadTo(out, kNodeAlignment);
    // Padding is added only before a child, so nothing follows the value or the last child and the
    // length covers only bytes that are used.
    out += value;
    for (const std::string& child : children) {
        PadTo(out, kNodeAlignment);
        out += child;
    }
    // The length counts header, key, value, children and their padding; a size above 0xFFFF is
    // refused just below, before the node is returned.
    Put16(out, 0, static_cast<std::uint16_t>(out.size()));
    Put16(out, 2, valueLength);
    Put16(out, 4, type);
    if (out.size() > 0xFFFF) throw CToolException("the version information is too long");
    return out;
}

// A node as ReadNode recovers it; the value length is not kept, as the value's bytes carry their
// own size.
struct ParsedNode {
    std::string key;
    std::uint16_t type = 0;
    std::string value;  // the raw bytes from the value's start to the first child or the end
    std::vector<ParsedNode> children;
};

// Reads the node at `offset`, at most `depth` levels deep (the structure has four).
ParsedNode ReadNode(const ByteView& view, std::uint64_t offset, int depth) {
    // Each level of nesting uses one unit of depth, so reaching zero refuses the node and bounds
    // the recursion.
    if (depth == 0) view.Fail("it nests too deep");
    const std::uint16_t length = view.U16(offset);
    const std::uint16_t valueLength = view.U16(offset + 2);
    // Lengths of 1 to 5 are refused here; a zero length never gets this far, because the child
    // loop below stops on it first.
    if (length < 6) view.Fail("a node is shorter than its header");
    // The node's whole length is checked against the view before any of its contents are read.
    view.Require(offset, length);
    const std::uint64_t end = offset + length;
    ParsedNode node;
    node.type = view.U16(offset + 4);
    std::uint64_t at = offset + 6;
    std::string key;
    // Reads 16-bit units up to the key's zero terminator, stopping at the node's end when no
    // terminator fits.
    for (; at + 2 <= end && view.U16(at) != 0; at += 2) key += view.Slice(at, 2);
    node.key = Utf16LeToUtf8(key);
    // Steps over the terminator and aligns, so a 36-byte header and key give 38, aligned to 40.
    at = AlignUp<std::uint64_t>(at + 2, kNodeAlignment);
    // Text lengths count 16-bit units, so a value length of 5 means 10 bytes; binary lengths are
    // already bytes.
    const std::uint64_t valueBytes =
        node.type == kTextValue ? std::uint64_t{valueLength} * 2 : valueLength;
    // Clipping to the node's end keeps a value length larger than the node from taking bytes
    // beyond it.
    const std::uint64_t valueEnd = std::min(end, at + valueBytes);
    if (at < valueEnd) node.value = view.Slice(at, valueEnd - at);
    // A string's value runs to the node's end; other nodes hold children after their value.
    for (at = AlignUp(valueEnd, kNodeAlignment); at + 6 <= end && depth > 1;) {
        // A zero length word cannot start a child, so it ends the list instead of reaching
        // ReadNode's size check.
        if (view.U16(at) == 0) break;
        // The loop's depth > 1 test means the child call never starts at zero, so the deepest
        // level allowed is read without its children.
        ParsedNode child = ReadNode(view, at, depth - 1);
        // Moves by the child's own length word, aligned to four, to where the next sibling would
        // start.
        at = AlignUp<std::uint64_t>(at + view.U16(at), kNodeAlignment);
        node.children.push_back(std::move(child));
    }
    return node;
}

// String values run to the node's end, so this stops at the first 16-bit zero, dropping the
// terminator and any padding; a lone trailing byte is ignored.
std::string TextValue(const std::string& utf16le) {
    std::string text;
    for (std::size_t i = 0; i + 1 < utf16le.size(); i += 2) {
        if (utf16le[i] == 0 && utf16le[i + 1] == 0) break;
        text += utf16le.substr(i, 2);
    }
    return Utf16LeToUtf8(text);
}

}  // namespace

// A function-local static, built on the first call and shared by every call after it.
const std::vector<std::string>& VersionStringKeys() {
    static const std::vector<std::string> keys = {
        "CompanyName",      "FileDescription", "FileVersion",    "InternalName", "LegalCopyright",
        "OriginalFilename", "ProductName",     "ProductVersion", "Comments"};
    return keys;
}

std::uint64_t ParseVersionNumber(const std::string& text, const std::string& what) {
    std::uint64_t number = 0;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        // Only the first three parts end at a dot; the fourth takes the rest, so "1.2.3.4.5"
        // leaves "4.5" as the last part, which fails the digit check.
        const std::size_t end = part < 3 ? text.find('.', start) : text.size();
        // A missing dot yields npos, turned into an empty part that the check below rejects.
        const std::string digits = end == std::string::npos ? "" : text.substr(start, end - start);
        // Limiting a part to five digits keeps stoul in range before the 0xFFFF test, which
        // "65536" passes on length and digits but fails on value.
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(digits) > 0xFFFF)
            throw CToolException(what + " \"" + text +
                                 "\" is not a version of the form a.b.c.d (four numbers 0..65535)");
        number = number << 16 | std::stoul(digits);
        start = end + 1;
    }
    return number;
}

// The tree is built bottom up, because each node needs its children's bytes to write its own
// length.
std::string BuildVersionResource(const VersionInfo& info) {
    std::string fixed;
    Append32(fixed, kFixedInfoSignature);
    Append32(fixed, kFixedInfoStructVersion);
    Append32(fixed, static_cast<std::uint32_t>(info.fileVersion >> 32));
    Append32(fixed, static_cast<std::uint32_t>(info.fileVersion));
    Append32(fixed, static_cast<std::uint32_t>(info.productVersion >> 32));
    Append32(fixed, static_cast<std::uint32_t>(info.productVersion));
    Append32(fixed, kFileFlagsMask);
    Append32(fixed, 0);  // flags: not a debug, patched or pre-release build
    Append32(fixed, kFileOsNtWindows32);
    Append32(fixed, kFileTypeApplication);
    Append32(fixed, 0);  // subtype
    Append32(fixed, 0);  // date, high
    Append32(fixed, 0);  // date, low

    std::vector<std::string> strings;
    for (const auto& [key, value] : info.strings) {
        // Each value carries its 16-bit terminator, which its value length counts: "abc" is 8
        // bytes and a length of 4.
        const std::string text = Utf8ToUtf16Le(value, "the value of " + key) + std::string(2, '\0');
        strings.push_back(
            Node(key, kTextValue, text, static_cast<std::uint16_t>(text.size() / 2), {}));
    }
    // The string table, StringFileInfo and VarFileInfo have no value of their own, only children.
    const std::string table = Node("040904B0", kTextValue, "", 0, strings);
    const std::string stringFileInfo = Node("StringFileInfo", kTextValue, "", 0, {table});
    std::string translation;
    Append16(translation, kLanguageUsEnglish);
    Append16(translation, kCodePageUtf16);
    // A binary value, so its length of 4 is in bytes: one language word and one code page word.
    const std::string var = Node("Translation", kBinaryValue, translation, 4, {});
    const std::string varFileInfo = Node("VarFileInfo", kTextValue, "", 0, {var});
    return Node("VS_VERSION_INFO", kBinaryValue, fixed, kFixedInfoBytes,
                {stringFileInfo, varFileInfo});
}

VersionInfo ParseVersionResource(const std::string& data) {
    ByteView view(data, "the version resource");
    // Depth 4 reaches the root, StringFileInfo, a string table and its strings; the strings' own
    // children are not read.
    const ParsedNode root = ReadNode(view, 0, 4);
    VersionInfo info;
    if (root.key != "VS_VERSION_INFO") view.Fail("its root is not VS_VERSION_INFO");
    ByteView fixed(root.value, "the fixed version information");
    // A fixed part that is too short or has another signature leaves both versions at zero instead
    // of failing.
    if (fixed.Holds(0, kFixedInfoBytes) && fixed.U32(0) == kFixedInfoSignature) {
        // Offsets 8 to 20 hold the four version words after the signature and structure version,
        // rejoined in the layout BuildVersionResource writes.
        info.fileVersion = std::uint64_t{fixed.U32(8)} << 32 | fixed.U32(12);
        info.productVersion = std::uint64_t{fixed.U32(16)} << 32 | fixed.U32(20);
    }
    // Only StringFileInfo is searched, and the strings of every table in it are gathered in order;
    // VarFileInfo and any other children are skipped.
    for (const ParsedNode& child : root.children)
        if (child.key == "StringFileInfo")
            for (const ParsedNode& table : child.children)
                for (const ParsedNode& string : table.children)
                    info.strings.emplace_back(string.key, TextValue(string.value));
    return info;
}

}  // namespace sfxpack
