// Moving a finished file into place, replacing what was there, in one step.
#pragma once

#include <string>

namespace platform {

// Renames from onto to, replacing an existing file; false on failure (the system error tells
// why). Both paths should lie on the same volume so that the move is atomic.
bool MoveFileReplacing(const std::string& from, const std::string& to);

}  // namespace platform
