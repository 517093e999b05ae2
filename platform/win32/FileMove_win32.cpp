// Atomic replacement over MoveFileExA.
#include <windows.h>

#include "platform/FileMove.h"

namespace platform {

bool MoveFileReplacing(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace platform
