// Tree deletion on POSIX, which cannot tell whether a file is in use: the tree goes whole,
// walked through the descriptors of its folders, so that no path is resolved twice.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/File.h"
#include "platform/UnusedTree.h"
#include "platform/posix/Handles.h"
#include "platform/posix/NativePath.h"

namespace platform {

namespace {

struct ListedItem {
    std::string name;
    ino_t inode;
};

// The items of the folder held by descriptor (read through a copy of it).
bool ListItems(int folder, std::vector<ListedItem>& items) {
    const int copy = ::dup(folder);
    if (copy < 0) return false;
    FolderStream stream(::fdopendir(copy));
    if (!stream) {
        ::close(copy);
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") items.push_back({name, entry->d_ino});
    }
    return errno == 0;
}

// Deletes everything in the folder held by descriptor: a folder is opened without following a
// link and must be the very item just looked at; anything else (a link included) is unlinked.
bool RemoveContents(int folder, const std::string& path, const AfterFolderListed& afterListed) {
    std::vector<ListedItem> items;
    if (!ListItems(folder, items)) return false;
    if (afterListed) afterListed(path);
    for (const ListedItem& item : items) {
        const std::string& name = item.name;
        struct stat seen;
        if (::fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            return false;
        }
        if (!S_ISDIR(seen.st_mode)) {
            if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) return false;
            continue;
        }
        FileHandle child(
            ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened;
        // Swapped for a link or another folder since it was listed: nothing more goes.
        if (!child || ::fstat(static_cast<int>(child.get()), &opened) != 0 ||
            opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino ||
            opened.st_ino != item.inode)
            return false;
        if (!RemoveContents(static_cast<int>(child.get()), path + "\\" + name, afterListed))
            return false;
        child.reset();
        if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) return false;
    }
    return true;
}

}  // namespace

bool RemoveUnusedTree(const std::string& folder, const AfterFolderListed& afterListed) {
    const std::string native = NativePath(folder);
    // A link is never taken for the folder.
    FileHandle root(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root) return false;
    if (!RemoveContents(static_cast<int>(root.get()), folder, afterListed)) return false;
    root.reset();
    return ::rmdir(native.c_str()) == 0;
}

}  // namespace platform
