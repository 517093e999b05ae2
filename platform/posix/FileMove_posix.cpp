// Atomic replacement over rename.
#include <stdio.h>

#include "platform/FileMove.h"
#include "platform/posix/NativePath.h"

namespace platform {

bool MoveFileReplacing(const std::string& from, const std::string& to) {
    return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

}  // namespace platform
