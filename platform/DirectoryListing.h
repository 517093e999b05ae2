// One folder's items with their size, modification time and attributes, in one call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace platform {

// What an item holds; for a symbolic link, what its target holds.
enum class ItemType {
    file,
    folder,
    special,   // neither data nor a folder: a FIFO, a socket or a device
    dangling,  // a link whose target does not exist or cannot be reached (a loop of links)
};

struct DirectoryItem {
    std::string name;  // the item's own name, without its folder
    ItemType type = ItemType::file;
    bool isLink =
        false;  // a symbolic link or another reparse point; the fields describe the target
    std::uint64_t sizeBytes = 0;
    FileTime modified = 0;         // UTC
    std::uint32_t attributes = 0;  // Windows attribute bits, as ReadAttributes gives them
};

// Lists the items of a folder, "." and ".." left out, in no particular order. Symbolic links
// are followed. False when the folder cannot be read (the system error tells why).
bool ListFolder(const std::string& folder, std::vector<DirectoryItem>& items);

// The absolute path of what a path names in the system's own form, every link on the way
// resolved, so that two paths to one folder compare equal; empty when it cannot be resolved (the
// system error tells why).
std::string ResolvedPath(const std::string& path);

}  // namespace platform
