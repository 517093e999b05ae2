// Moving a whole folder to a new name in one step, never over something that is there.
#pragma once

#include <string>

namespace platform {

// Renames the folder from to the name to on the same volume; false when to exists (as anything)
// or the move fails (the system error tells why). On Windows the move also fails while a file
// inside is open or a program inside runs.
bool MoveFolderNoReplace(const std::string& from, const std::string& to);

}  // namespace platform
