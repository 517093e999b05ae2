// Folder listing over opendir/readdir and stat.
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <memory>

#include "platform/DirectoryListing.h"
#include "platform/posix/NativePath.h"

namespace platform {

namespace {

struct DirCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

}  // namespace

bool ListFolder(const std::string& folder, std::vector<DirectoryItem>& items) {
    std::string nativeFolder = NativePath(folder);
    std::unique_ptr<DIR, DirCloser> directory(::opendir(nativeFolder.c_str()));
    if (!directory) return false;
    items.clear();
    for (;;) {
        errno = 0;
        dirent* entry = ::readdir(directory.get());
        if (entry == nullptr) return errno == 0;
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = folder + kPathSeparator + name;
        struct stat info;
        if (::stat(NativePath(path).c_str(), &info) != 0) return false;
        DirectoryItem item;
        item.name = name;
        item.isFolder = S_ISDIR(info.st_mode);
        item.sizeBytes = item.isFolder ? 0 : static_cast<std::uint64_t>(info.st_size);
        item.modified = FileTimeFromUnix(static_cast<std::int64_t>(info.st_mtime));
        item.attributes = ReadAttributes(path);
        if (item.attributes == kInvalidAttributes) return false;
        items.push_back(std::move(item));
    }
}

}  // namespace platform
