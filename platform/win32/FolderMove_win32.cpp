// Folder moves over MoveFileExW without the replace flag.
#include <windows.h>

#include "platform/FolderMove.h"
#include "platform/win32/SystemPath.h"

namespace platform {

bool MoveFolderNoReplace(const std::string& from, const std::string& to) {
    return MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), 0) != 0;
}

}  // namespace platform
