// Folders that belong to the user running the process.
#pragma once

#include <string>

namespace platform {

// The user's local application data folder (%LOCALAPPDATA%, not roaming; POSIX: the cache folder
// of the XDG layout), without a trailing separator; empty when the system cannot tell it.
std::string LocalAppDataFolder();

}  // namespace platform
