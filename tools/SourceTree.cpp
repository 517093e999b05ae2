// Recursive walk of the source folder through the platform's folder listing.
#include "tools/SourceTree.h"

#include <algorithm>

#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"
#include "tools/ToolException.h"

namespace sfxpack {

namespace {

// Deep enough for any real tree; it stops a loop of symbolic links from walking forever.
constexpr int kMaxFolderDepth = 64;
// The DOS attribute bits an entry carries (read-only, hidden, system, folder, archive).
constexpr std::uint32_t kDosAttributeMask = 0x37;

// The walk appends entries in listing order; ListSourceTree sorts them afterwards, so the order in
// which the platform lists items does not matter.
class TreeWalker {
public:
    std::vector<SourceEntry> entries;

    // self describes the folder itself (for its entry when it is empty); null for the root.
    void Walk(const std::string& folderPath, const std::string& namePrefix, int depth,
              const platform::DirectoryItem* self) {
        // The root is depth 0, so a folder nested 65 levels below it is refused.
        if (depth > kMaxFolderDepth)
            throw CToolException("folder \"" + namePrefix + "\" is nested more than " +
                                 std::to_string(kMaxFolderDepth) +
                                 " levels deep (a loop of links?); flatten the source folder");
        std::vector<platform::DirectoryItem> items;
        // The system error is read straight after the failed listing, before any other call can
        // replace it.
        if (!platform::ListFolder(folderPath, items))
            throw CToolException("cannot read folder " + folderPath + ": " +
                                 platform::SystemErrorText(platform::LastSystemError()));
        // Only an empty folder gets an entry of its own; a folder with items is implied by its
        // items' names. An empty root gives no entries at all.
        if (items.empty() && self != nullptr) {
            Add(*self, namePrefix, folderPath);
            return;
        }
        for (const platform::DirectoryItem& item : items) {
            // One bad name anywhere aborts the whole listing rather than skipping that item.
            std::string problem = ProblemWithName(item.name);
            if (!problem.empty())
                throw CToolException("the name \"" + namePrefix + item.name + "\" " + problem +
                                     "; rename it before packing");
            std::string itemPath = folderPath + platform::kPathSeparator + item.name;
            if (item.isFolder) {
                // Folder names end in "/", so a file "a.txt" inside "sub" is named "sub/a.txt".
                Walk(itemPath, namePrefix + item.name + "/", depth + 1, &item);
            } else {
                if (item.sizeBytes > kMaxFileBytes)
                    throw CToolException("file \"" + namePrefix + item.name +
                                         "\" is 4 GiB or larger, which a package cannot hold; "
                                         "leave it out or split it");
                Add(item, namePrefix + item.name, itemPath);
            }
        }
    }

private:
    // The count is checked before the push, so entries never grow past kMaxEntryCount.
    void Add(const platform::DirectoryItem& item, std::string name, const std::string& path) {
        if (entries.size() >= kMaxEntryCount)
            throw CToolException("the source folder holds more than 65,535 files and empty "
                                 "folders, more than a package can hold; pack fewer files");
        SourceEntry entry;
        entry.name = std::move(name);
        entry.path = path;
        entry.isFolder = item.isFolder;
        entry.sizeBytes = item.sizeBytes;
        entry.modified = ToDosDateTime(item.modified);
        // Unreadable attributes count as none; only the DOS bits are kept, and folders always get
        // the directory bit even when the listing lacked it.
        std::uint32_t attributes =
            item.attributes == platform::kInvalidAttributes ? 0 : item.attributes;
        entry.attributes = attributes & kDosAttributeMask;
        if (entry.isFolder) entry.attributes |= platform::kAttributeDirectory;
        entries.push_back(std::move(entry));
    }
};

}  // namespace

// Returns an empty string for an acceptable name; otherwise the first offending byte decides the
// message, so "a\x01:" reports the control character, not the colon.
std::string ProblemWithName(const std::string& name) {
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above are tested first, so they never reach the later checks.
        if (byte >= 0x80) return "is not plain ASCII (the launcher reads names in the ANSI code page)";
        if (byte < 0x20) return "holds a control character";
        if (std::string("\\:*?\"<>|").find(c) != std::string::npos)
            return std::string("holds the character '") + c + "', which Windows does not allow in names";
    }
    return {};
}

std::vector<SourceEntry> ListSourceTree(const std::string& rootFolder) {
    std::uint32_t attributes = platform::ReadAttributes(rootFolder);
    if (attributes == platform::kInvalidAttributes ||
        !(attributes & platform::kAttributeDirectory))
        throw CToolException("source folder " + rootFolder +
                             " does not exist or is not a folder; give the folder to pack");
    TreeWalker walker;
    walker.Walk(rootFolder, "", 0, nullptr);
    // Names compare byte by byte, so "a/b" sorts before "a0" because '/' (0x2F) is below '0'
    // (0x30).
    std::sort(walker.entries.begin(), walker.entries.end(),
              [](const SourceEntry& a, const SourceEntry& b) { return a.name < b.name; });
    return std::move(walker.entries);
}

}  // namespace sfxpack
