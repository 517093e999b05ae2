// Recursive walk of the source folder through the platform's folder listing.
#include "tools/pack/SourceTree.h"

#include <algorithm>

#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"
#include "platform/Unicode.h"
#include "tools/common/ToolException.h"

namespace sfxpack {

namespace {

// Deep enough for any real tree.
constexpr int kMaxFolderDepth = 64;
// The DOS attribute bits an entry carries (read-only, hidden, system, folder, archive).
constexpr std::uint32_t kDosAttributeMask = 0x37;

// True when path is folder or lies below it; both resolved, in the system's own form.
bool IsWithin(const std::string& path, const std::string& folder) {
    if (path.compare(0, folder.size(), folder) != 0) return false;
    if (path.size() == folder.size()) return true;
    auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    return isSeparator(folder.back()) || isSeparator(path[folder.size()]);
}

// Walks the real folders below the root and follows links to folders that stay inside it.
// on entry to Walk: openFolders holds the resolved paths of the folders being walked, the root
// first; a link back to one of them would walk forever, so it is refused.
class TreeWalker {
public:
    explicit TreeWalker(std::string resolvedRoot) : resolvedRoot(std::move(resolvedRoot)) {}

    std::vector<SourceEntry> entries;

    // self describes the folder itself (for its entry when it is empty); null for the root.
    void Walk(const std::string& folderPath, const std::string& resolvedFolder,
              const std::string& namePrefix, int depth, const platform::DirectoryItem* self) {
        if (depth > kMaxFolderDepth)
            throw CToolException("folder \"" + namePrefix + "\" is nested more than " +
                                 std::to_string(kMaxFolderDepth) +
                                 " levels deep; flatten the source folder");
        std::vector<platform::DirectoryItem> items;
        if (!platform::ListFolder(folderPath, items))
            throw CToolException("cannot read folder " + folderPath + ": " +
                                 platform::SystemErrorText(platform::LastSystemError()));
        if (items.empty() && self != nullptr) {
            Add(*self, namePrefix, folderPath);
            return;
        }
        openFolders.push_back(resolvedFolder);
        for (const platform::DirectoryItem& item : items) {
            const std::string name = namePrefix + item.name;
            std::string problem = ProblemWithName(item.name);
            if (!problem.empty())
                throw CToolException("the name \"" + name + "\" " + problem +
                                     "; rename it before packing");
            std::string itemPath = folderPath + platform::kPathSeparator + item.name;
            switch (item.type) {
                case platform::ItemType::special:
                    // Reading a FIFO would wait for a writer for ever; sockets and devices hold no
                    // file.
                    throw CToolException(
                        "\"" + name +
                        "\" is a FIFO, socket or device, not a file; remove it from "
                        "the source folder");
                case platform::ItemType::dangling:
                    throw CToolException("the link \"" + name +
                                         "\" leads nowhere (its target is missing, or links loop); "
                                         "remove it from the source folder");
                case platform::ItemType::folder:
                    Walk(itemPath, FolderToEnter(item, name, itemPath), name + "/", depth + 1,
                         &item);
                    break;
                case platform::ItemType::file:
                    if (item.sizeBytes > kMaxFileBytes)
                        throw CToolException("file \"" + name +
                                             "\" is 4 GiB or larger, which a package cannot hold; "
                                             "leave it out or split it");
                    Add(item, name, itemPath);  // a link to a file packs that file's content
                    break;
            }
        }
        openFolders.pop_back();
    }

private:
    // The resolved path of a folder the walk is about to enter; a link must stay inside the
    // source folder and must not lead back to a folder being walked.
    std::string FolderToEnter(const platform::DirectoryItem& item, const std::string& name,
                              const std::string& itemPath) const {
        std::string target = platform::ResolvedPath(itemPath);
        if (target.empty())
            throw CToolException("cannot resolve the folder \"" + name +
                                 "\": " + platform::SystemErrorText(platform::LastSystemError()));
        if (!item.isLink) return target;
        if (!IsWithin(target, resolvedRoot))
            throw CToolException("the link \"" + name + "\" leads to " + target +
                                 ", outside the source folder; copy what it holds into the "
                                 "source folder instead");
        if (std::find(openFolders.begin(), openFolders.end(), target) != openFolders.end())
            throw CToolException("the link \"" + name +
                                 "\" leads back to a folder that holds it (a loop of links); "
                                 "remove it from the source folder");
        return target;
    }

    void Add(const platform::DirectoryItem& item, std::string name, const std::string& path) {
        if (entries.size() >= kMaxEntryCount)
            throw CToolException(
                "the source folder holds more than 65,535 files and empty "
                "folders, more than a package can hold; pack fewer files");
        SourceEntry entry;
        entry.name = std::move(name);
        entry.path = path;
        entry.isFolder = item.type == platform::ItemType::folder;
        entry.sizeBytes = item.sizeBytes;
        entry.modified = ToDosDateTime(item.modified);
        std::uint32_t attributes =
            item.attributes == platform::kInvalidAttributes ? 0 : item.attributes;
        entry.attributes = attributes & kDosAttributeMask;
        if (entry.isFolder) entry.attributes |= platform::kAttributeDirectory;
        entries.push_back(std::move(entry));
    }

    const std::string resolvedRoot;
    std::vector<std::string> openFolders;
};

}  // namespace

std::string ProblemWithName(const std::string& name) {
    if (!platform::IsValidUtf8(name))
        return "is not UTF-8 (packages store names beyond ASCII in UTF-8); rename it";
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) return "holds a control character";
        if (std::string("\\:*?\"<>|").find(c) != std::string::npos)
            return std::string("holds the character '") + c +
                   "', which Windows does not allow in names";
    }
    return {};
}

std::vector<SourceEntry> ListSourceTree(const std::string& rootFolder) {
    std::uint32_t attributes = platform::ReadAttributes(rootFolder);
    if (attributes == platform::kInvalidAttributes || !(attributes & platform::kAttributeDirectory))
        throw CToolException("source folder " + rootFolder +
                             " does not exist or is not a folder; give the folder to pack");
    std::string resolvedRoot = platform::ResolvedPath(rootFolder);
    if (resolvedRoot.empty())
        throw CToolException("cannot resolve the source folder " + rootFolder + ": " +
                             platform::SystemErrorText(platform::LastSystemError()));
    TreeWalker walker(resolvedRoot);
    walker.Walk(rootFolder, resolvedRoot, "", 0, nullptr);
    std::sort(walker.entries.begin(), walker.entries.end(),
              [](const SourceEntry& a, const SourceEntry& b) { return a.name < b.name; });
    return std::move(walker.entries);
}

}  // namespace sfxpack
