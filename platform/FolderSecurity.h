// Folders that only the current user, SYSTEM and the Administrators group may enter, so that a
// shared base folder (C:\Temp, a share) lets no one else read or plant files in them.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Creates one folder with an access list of its own, not inherited from the parent (POSIX:
// mode 0700). False when it exists or cannot be made; the system error tells why.
bool MakePrivateFolder(const std::string& path);

// An access list as read back: whether it takes entries from the parent, and whom each entry
// allows, as SID strings ("S-1-5-18"), in the list's order.
struct FolderAccess {
    bool inheritsFromParent = true;
    std::vector<std::string> allowed;
};

// The access list MakePrivateFolder gives a folder, read back from the descriptor it builds.
bool DescribePrivateFolderAccess(FolderAccess& access);
// The access list a folder has on disk; false when the system keeps or shows none (Wine).
bool ReadFolderAccess(const std::string& path, FolderAccess& access);
// The SID string of the user the process runs as; empty when it cannot be read.
std::string CurrentUserSid();

}  // namespace platform
