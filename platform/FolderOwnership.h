// Who owns a folder and whom its access list lets in, as read from the system, so that a folder
// can be judged before it is trusted with a program to run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Access right bits in the Windows layout, on every platform (POSIX maps its write bit onto
// kRightWriteData). Any of these lets the holder change what the folder holds.
constexpr std::uint32_t kRightWriteData = 0x2;            // FILE_WRITE_DATA, FILE_ADD_FILE
constexpr std::uint32_t kRightAppendData = 0x4;           // FILE_APPEND_DATA, FILE_ADD_SUBDIRECTORY
constexpr std::uint32_t kRightWriteExtended = 0x10;       // FILE_WRITE_EA
constexpr std::uint32_t kRightDeleteChild = 0x40;         // FILE_DELETE_CHILD
constexpr std::uint32_t kRightWriteAttributes = 0x100;    // FILE_WRITE_ATTRIBUTES
constexpr std::uint32_t kRightDelete = 0x10000;           // DELETE
constexpr std::uint32_t kRightWriteAccessList = 0x40000;  // WRITE_DAC
constexpr std::uint32_t kRightWriteOwner = 0x80000;       // WRITE_OWNER
constexpr std::uint32_t kRightGenericAll = 0x10000000;    // GENERIC_ALL
constexpr std::uint32_t kRightGenericWrite = 0x40000000;  // GENERIC_WRITE
constexpr std::uint32_t kRightsThatWrite =
    kRightWriteData | kRightAppendData | kRightWriteExtended | kRightDeleteChild |
    kRightWriteAttributes | kRightDelete | kRightWriteAccessList | kRightWriteOwner |
    kRightGenericAll | kRightGenericWrite;

// Trustees the system always lets in (SID strings), and the owner placeholder of inherited
// entries.
constexpr char kLocalSystemSid[] = "S-1-5-18";
constexpr char kAdministratorsSid[] = "S-1-5-32-544";
constexpr char kCreatorOwnerSid[] = "S-1-3-0";

struct AccessEntry {
    std::string trustee;  // SID string (POSIX: "uid:N", "gid:N", "others"); empty when unreadable
    bool allows = true;   // false for an entry that denies
    std::uint32_t rights = 0;
};

struct FolderOwnership {
    std::string owner;          // SID string (POSIX: "uid:N")
    bool hasAccessList = true;  // false: no list at all, which lets everyone in
    std::vector<AccessEntry> entries;
};

enum class OwnershipRead {
    read,     // ownership holds what the system keeps
    notKept,  // the volume keeps no owners or access lists (FAT, or Wine's folders)
    failed,   // the folder is missing or cannot be read (the system error tells why)
};

OwnershipRead ReadFolderOwnership(const std::string& path, FolderOwnership& ownership);

}  // namespace platform
