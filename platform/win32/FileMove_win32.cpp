// Atomic replacement over MoveFileExW.
#include <windows.h>

#include "platform/FileMove.h"
#include "platform/win32/SystemPath.h"

namespace platform {

// An existing target is replaced, and write-through makes the call return only once the move has
// been flushed to disk.
bool MoveFileReplacing(const std::string& from, const std::string& to) {
    return MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace platform
