// Folder moves over renameat2 with RENAME_NOREPLACE (plain rename would replace an empty folder).
#include <fcntl.h>
#include <stdio.h>

#include "platform/FolderMove.h"
#include "platform/posix/NativePath.h"

namespace platform {

bool MoveFolderNoReplace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, NativePath(from).c_str(), AT_FDCWD, NativePath(to).c_str(),
                       RENAME_NOREPLACE) == 0;
}

}  // namespace platform
