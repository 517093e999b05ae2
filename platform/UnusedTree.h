// Deleting a folder tree all at once or not at all, and only when nothing uses it.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Called with each folder of the tree once it has been listed, before any item listed in it is
// opened: the moment another user of a shared base folder would swap an item for a link.
using AfterFolderListed = std::function<void(const std::string& folder)>;

// Deletes the folder and everything below it when nothing uses any of it; links inside are
// removed, never followed. Every item is judged by what is opened, never by the listing: an item
// that is a link (a reparse point) when opened is removed as a link and never entered, and one
// whose opened path leads elsewhere than the listing said (a folder on the way swapped for a
// link) leaves the whole tree in place. On Windows every file and folder is first opened
// exclusively and marked for deletion: a file open elsewhere, a running program's image or a
// process's current folder makes it take back every mark, and nothing changes. POSIX cannot tell
// whether a file is in use, so there the tree is simply deleted, folder by folder through the
// descriptors of the folders above. True when the folder is gone; false leaves it whole, except
// when something creates a file in it while it is being deleted (or, on POSIX, a swap is met
// half-way).
bool RemoveUnusedTree(const std::string& folder, const AfterFolderListed& afterListed = {});

}  // namespace platform
