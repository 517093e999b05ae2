// Deleting a folder tree all at once or not at all, and only when nothing uses it.
#pragma once

#include <string>

namespace platform {

// Deletes the folder and everything below it when nothing uses any of it; links inside are
// removed, never followed. On Windows every file and folder is first opened exclusively and
// marked for deletion: a file open elsewhere, a running program's image or a process's current
// folder makes it take back every mark, and nothing changes. POSIX cannot tell whether a file is
// in use, so there the tree is simply deleted. True when the folder is gone; false leaves it
// whole, except when something creates a file in it while it is being deleted.
bool RemoveUnusedTree(const std::string& folder);

}  // namespace platform
