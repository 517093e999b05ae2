// One folder's items with their size, modification time and attributes, in one call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace platform {

struct DirectoryItem {
    std::string name;  // the item's own name, without its folder
    bool isFolder = false;
    std::uint64_t sizeBytes = 0;
    FileTime modified = 0;        // UTC
    std::uint32_t attributes = 0;  // Windows attribute bits, as ReadAttributes gives them
};

// Lists the items of a folder, "." and ".." left out, in no particular order. Symbolic links
// are followed. False when the folder cannot be read (the system error tells why).
bool ListFolder(const std::string& folder, std::vector<DirectoryItem>& items);

}  // namespace platform
