// Folder listing over opendir/readdir, lstat and stat.
#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

#include "platform/DirectoryListing.h"
#include "platform/posix/Handles.h"
#include "platform/posix/NativePath.h"

namespace platform {

namespace {

struct MallocFree {
    void operator()(char* text) const { ::free(text); }
};

ItemType TypeOf(mode_t mode) {
    if (S_ISDIR(mode)) return ItemType::folder;
    if (S_ISREG(mode)) return ItemType::file;
    return ItemType::special;
}

}  // namespace

// Items are cleared only after the folder opens, so a failed open leaves the caller's list as it
// was. A failure later returns false with the entries gathered so far.
bool ListFolder(const std::string& folder, std::vector<DirectoryItem>& items) {
    std::string nativeFolder = NativePath(folder);
    FolderStream directory(::opendir(nativeFolder.c_str()));
    if (!directory) return false;
    items.clear();
    for (;;) {
        // readdir returns null both at the end and on error, and only errno tells the two apart.
        errno = 0;
        dirent* entry = ::readdir(directory.get());
        if (entry == nullptr) return errno == 0;
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = folder + kPathSeparator + name;
        std::string nativePath = NativePath(path);
        struct stat own;
        if (::lstat(nativePath.c_str(), &own) != 0) return false;
        DirectoryItem item;
        item.name = name;
        item.isLink = S_ISLNK(own.st_mode);
        struct stat info;
        // stat follows the link. A link whose target is missing (ENOENT) or loops (ELOOP) is kept
        // as dangling, with the link's own time. Any other failure ends the listing.
        if (::stat(nativePath.c_str(), &info) != 0) {
            if (!item.isLink || (errno != ENOENT && errno != ELOOP)) return false;
            item.type = ItemType::dangling;
            item.modified = FileTimeFromUnix(static_cast<std::int64_t>(own.st_mtime));
            items.push_back(std::move(item));
            continue;
        }
        item.type = TypeOf(info.st_mode);
        // Folders and special items report size 0.
        item.sizeBytes = item.type == ItemType::file ? static_cast<std::uint64_t>(info.st_size) : 0;
        item.modified = FileTimeFromUnix(static_cast<std::int64_t>(info.st_mtime));
        // ReadAttributes stats the path again, so an entry removed in between makes the whole
        // listing fail.
        item.attributes = ReadAttributes(path);
        if (item.attributes == kInvalidAttributes) return false;
        items.push_back(std::move(item));
    }
}

// Returns an empty string when realpath fails, for example when the path does not exist.
std::string ResolvedPath(const std::string& path) {
    std::unique_ptr<char, MallocFree> resolved(::realpath(NativePath(path).c_str(), nullptr));
    return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace platform
