// Folder ownership on Windows: the descriptor's owner and every entry of its access list.
#include <windows.h>
#include <sddl.h>

#include <vector>

#include "platform/FolderOwnership.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

// Gives an empty string for a null or invalid SID, or when conversion fails. The converted text is
// freed by LocalMemory after it has been narrowed.
std::string SidString(PSID sid) {
    LPWSTR text = nullptr;
    if (!sid || !IsValidSid(sid) || !ConvertSidToStringSidW(sid, &text)) return std::string();
    const LocalMemory owned(text);
    return Narrow(text);
}

// A volume root is no longer than the path plus a trailing backslash and terminator, hence the two
// extra characters. When the volume cannot be queried, the function answers true, so the caller
// goes on to read the descriptor instead of reporting notKept.
bool VolumeKeepsAccessLists(const WideString& path) {
    std::vector<wchar_t> root(path.size() + 2);
    DWORD flags = 0;
    if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size())) ||
        !GetVolumeInformationW(root.data(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return true;
    return (flags & FILE_PERSISTENT_ACLS) != 0;
}

AccessEntry EntryOf(void* ace) {
    const auto* header = static_cast<ACE_HEADER*>(ace);
    AccessEntry entry;
    // Every entry kind starts with its header and its mask; only the plain kinds are read
    // further, any other allowing kind counts with an unknown trustee.
    entry.rights = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask;
    // Only the two denied kinds count as denying; every other kind, audit entries included, counts
    // as allowing.
    entry.allows = header->AceType != ACCESS_DENIED_ACE_TYPE &&
                   header->AceType != ACCESS_DENIED_OBJECT_ACE_TYPE;
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE)
        entry.trustee = SidString(&reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart);
    return entry;
}

}  // namespace

// Missing paths, non-folders and reparse points are refused before any security is read. The first
// GetFileSecurityW call only asks for the size. A zero size means that probe failed, and
// GetLastError then chooses between notKept and failed.
OwnershipRead ReadFolderOwnership(const std::string& path, FolderOwnership& ownership) {
    const WideString widePath = SystemPath(path);
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return OwnershipRead::failed;
    if (!VolumeKeepsAccessLists(widePath)) return OwnershipRead::notKept;
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityW(widePath.c_str(), wanted, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetFileSecurityW(widePath.c_str(), wanted, buffer.data(), size, &size))
        return GetLastError() == ERROR_NOT_SUPPORTED ? OwnershipRead::notKept
                                                     : OwnershipRead::failed;
    PSID owner = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    ACL* acl = nullptr;
    if (!GetSecurityDescriptorOwner(buffer.data(), &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(buffer.data(), &present, &acl, &defaulted))
        return OwnershipRead::failed;
    ownership.owner = SidString(owner);
    // An absent or null access list leaves hasAccessList false and entries empty.
    ownership.hasAccessList = present && acl;
    ownership.entries.clear();
    for (DWORD index = 0; ownership.hasAccessList && index < acl->AceCount; ++index) {
        void* ace = nullptr;
        // A failing GetAce ends the read with entries only partly filled.
        if (!GetAce(acl, index, &ace)) return OwnershipRead::failed;
        ownership.entries.push_back(EntryOf(ace));
    }
    return OwnershipRead::read;
}

}  // namespace platform
