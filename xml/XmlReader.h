// CXmlReader: the tolerant markup parser, its element index and the navigation that reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Text.h"

// One element of the index. Names and contents are never stored: they are read back from the
// document text through these offsets.
struct ElementRecord {
    // Start-tag length sits under this mask (bit 20 belongs to neither length); the end-tag
    // length takes the top 10 bits.
    static constexpr std::uint32_t kStartTagMask = 0x2FFFFF;
    static constexpr int kEndTagShift = 22;
    static constexpr std::uint32_t kLevelMask = 0xFFFF;
    static constexpr std::uint32_t kNotEnded = 0x100000;
    static constexpr std::uint32_t kIllFormed = 0x800000;  // only on the document record

    std::int32_t start = 0;   // offset of the start tag's '<'
    std::int32_t length = 0;  // start through the end tag's last byte (start tag only if none)
    std::uint32_t tagLengths = 0;
    std::uint32_t levelAndFlags = 0;
    std::int32_t parent = 0;
    std::int32_t firstChild = 0;
    std::int32_t nextSibling = 0;
    // The first child keeps its parent's last child here, so a child list is a ring backwards.
    std::int32_t previousSibling = 0;

    int StartTagLength() const { return static_cast<int>(tagLengths & kStartTagMask); }
    int EndTagLength() const { return static_cast<int>(tagLengths >> kEndTagShift); }
    int Level() const { return static_cast<int>(levelAndFlags & kLevelMask); }
    bool IsNotEnded() const { return (levelAndFlags & kNotEnded) != 0; }
    void SetStartTagLength(int bytes) {
        tagLengths =
            (tagLengths & ~kStartTagMask) | (static_cast<std::uint32_t>(bytes) & kStartTagMask);
    }
    void SetEndTagLength(int bytes) {
        constexpr std::uint32_t endTagMask = 0x3FFu << kEndTagShift;
        tagLengths =
            (tagLengths & ~endTagMask) | (static_cast<std::uint32_t>(bytes) << kEndTagShift);
    }
};

// Node types that ScanNode returns.
enum XmlNodeType : int {
    kNodeEndTag = 0,
    kNodeElement = 1,
    kNodeText = 2,
    kNodeWhiteSpace = 4,
    kNodeCData = 8,
    kNodeProcessingInstruction = 16,
    kNodeComment = 32,
    kNodeDeclaration = 64,
    kNodeFailed = -1,
    kNodeEndOfDocument = -2,
};

// The result of one ScanNode step.
struct XmlNode {
    int type = kNodeFailed;
    int start = 0;
    int length = 0;
    bool isEmpty = false;  // a start tag closed by "/>"
    std::string text;      // tag name (start tag, processing instruction) or failure message
};

// Scan state over the document text: a name's first and last offsets (inclusive), and where
// scanning resumes.
struct NameToken {
    int first = 0;
    int last = -1;
    int next = 0;
};

class CXmlReader {
public:
    static constexpr int kSegmentBits = 16;
    static constexpr int kSegmentRecords = 1 << kSegmentBits;  // 65,536 records per segment

    CXmlReader();

    // Parses the text; true when it is well-formed. A null pointer stands for the empty text. A
    // text whose prolog declares UTF-8 is stepped a byte at a time, any other in the ANSI code
    // page.
    bool SetDocument(const std::string& text);
    bool SetDocument(const char* text);
    bool IsWellFormed() const;
    const std::string& GetDocument() const { return document; }
    const std::string& GetError() const { return errorText; }
    platform::StoredEncoding GetEncoding() const { return encoding; }

    // Navigation; a failed search leaves the positions as they were.
    bool FindMainElement(const char* name = nullptr);
    void ResetChildPosition() { childPosition = 0; }
    bool FindChildElement(const char* name);
    // Decoded text of the element at the child position (empty when there is none).
    std::string GetChildText() const;

    // Read-only view of the index, for diagnostics and tests. Position 0 is the document record;
    // null for a position that holds no record of the current document.
    const ElementRecord* GetRecord(int position) const;
    int GetElementCount() const { return nextFreePosition - 1; }
    int GetCapacity() const { return capacity; }
    int GetMainPosition() const { return mainPosition; }
    int GetChildPosition() const { return childPosition; }
    int GetParentPosition() const { return parentPosition; }

    // Reads one node at token.next (exposed for mixed content and tests).
    int ScanNode(NameToken& token, XmlNode& node) const;
    // Replaces entities and character references; text must lie inside the document (a
    // reference may look at the bytes that follow it, up to the terminating NUL).
    static std::string DecodeText(
        const char* text, int length,
        platform::StoredEncoding encoding = platform::StoredEncoding::kAnsi);

private:
    struct OpenElement {
        XmlNode node;
        int position;
    };

    void Parse();
    int ParseElements(int underPosition, NameToken& token);
    void CloseNotEnded(std::vector<OpenElement>& stack, int& currentParent);
    void GrowIndex(int wanted);
    ElementRecord& Record(int position);
    const ElementRecord& Record(int position) const;
    void SetIllFormed() { Record(0).levelAndFlags |= ElementRecord::kIllFormed; }
    void SetErrorOnce(const std::string& message) {
        if (errorText.empty()) errorText = message;
    }
    bool NameMatches(int position, const char* name) const;
    std::string ElementText(int position) const;

    std::string document;
    platform::StoredEncoding encoding = platform::StoredEncoding::kAnsi;
    std::string errorText;
    int parentPosition = 0;
    int mainPosition = 0;
    int childPosition = 0;
    int nextFreePosition = 1;
    int capacity = 0;
    // The segment table; its size is the number of slots, each slot one segment's records.
    std::vector<std::vector<ElementRecord>> segments;
};
