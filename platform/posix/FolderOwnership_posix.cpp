// Folder ownership on POSIX: the owner's uid, and the mode's write bits as three entries.
#include <sys/stat.h>

#include "platform/FolderOwnership.h"
#include "platform/posix/NativePath.h"

namespace platform {

OwnershipRead ReadFolderOwnership(const std::string& path, FolderOwnership& ownership) {
    struct stat info;
    if (::lstat(NativePath(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return OwnershipRead::failed;
    auto rights = [&info](mode_t writeBit) {
        return info.st_mode & writeBit ? kRightWriteData : 0u;
    };
    ownership.owner = "uid:" + std::to_string(info.st_uid);
    ownership.hasAccessList = true;
    ownership.entries = {{ownership.owner, true, rights(S_IWUSR)},
                         {"gid:" + std::to_string(info.st_gid), true, rights(S_IWGRP)},
                         {"others", true, rights(S_IWOTH)}};
    return OwnershipRead::read;
}

}  // namespace platform
