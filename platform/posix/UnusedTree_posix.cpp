// Tree deletion on POSIX, which cannot tell whether a file is in use: the tree goes whole.
#include <filesystem>
#include <system_error>

#include "platform/UnusedTree.h"
#include "platform/posix/NativePath.h"

namespace platform {

bool RemoveUnusedTree(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path native = NativePath(folder);
    std::error_code error;
    // A link is never taken for the folder; links below it are removed, not followed.
    if (!fs::is_directory(fs::symlink_status(native, error))) return false;
    fs::remove_all(native, error);
    return !error && !fs::exists(fs::symlink_status(native, error));
}

}  // namespace platform
