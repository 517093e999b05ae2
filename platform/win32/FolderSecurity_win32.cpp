// Private folders: a protected access list that allows the user, SYSTEM and Administrators.
#include <windows.h>
#include <sddl.h>

#include <vector>

#include "platform/FolderSecurity.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

using SidBytes = std::vector<unsigned char>;

// The token is closed by NullKernelHandle on every return. The first call only sizes the buffer.
// The SID is copied out as bytes because it points into a buffer that dies with this call.
bool ReadUserSid(SidBytes& sid) {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return false;
    const NullKernelHandle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return false;
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(user);
    sid.assign(bytes, bytes + GetLengthSid(user));
    return true;
}

// The buffer starts at the largest SID size and is shrunk to the length actually written.
bool WellKnownSid(WELL_KNOWN_SID_TYPE type, SidBytes& sid) {
    DWORD size = SECURITY_MAX_SID_SIZE;
    sid.resize(size);
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return false;
    sid.resize(size);
    return true;
}

// A self-contained descriptor for a new private folder: its access list and the parts that the
// descriptor points into live as long as this object.
class PrivateDescriptor {
public:
    // sids[0] must be the user, because the owner is set from it; sids[1] is SYSTEM and sids[2] is
    // Administrators. Each entry's fixed part already holds the SID's first DWORD in SidStart,
    // hence the subtraction. For example, a 12-byte SID adds 12 - 4 + 12 = 20 bytes.
    // SE_DACL_PROTECTED keeps the parent's inheritable entries out of the new folder.
    bool Build() {
        sids.resize(3);
        if (!ReadUserSid(sids[0]) || !WellKnownSid(WinLocalSystemSid, sids[1]) ||
            !WellKnownSid(WinBuiltinAdministratorsSid, sids[2]))
            return false;
        DWORD aclSize = sizeof(ACL);
        for (const SidBytes& sid : sids)
            aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + static_cast<DWORD>(sid.size());
        aclBytes.assign(aclSize, 0);
        auto* acl = reinterpret_cast<ACL*>(aclBytes.data());
        if (!InitializeAcl(acl, aclSize, ACL_REVISION)) return false;
        // Files and folders extracted inside get the same list.
        for (SidBytes& sid : sids)
            if (!AddAccessAllowedAceEx(acl, ACL_REVISION,
                                       OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, GENERIC_ALL,
                                       sid.data()))
                return false;
        // The user owns it even when the token's default owner is the Administrators group
        // (an elevated administrator), so that the ownership test of a kept folder holds.
        return InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
               SetSecurityDescriptorOwner(&descriptor, sids[0].data(), FALSE) &&
               SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
               SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
    // The descriptor points into sids and aclBytes, so this pointer is valid only while this
    // object lives. A copy of the object would still point into the original's vectors.
    SECURITY_DESCRIPTOR* Get() { return &descriptor; }

private:
    std::vector<SidBytes> sids;
    std::vector<unsigned char> aclBytes;
    SECURITY_DESCRIPTOR descriptor{};
};

// Gives an empty string when the SID cannot be converted.
std::string SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return std::string();
    const LocalMemory owned(text);
    return Narrow(text);
}

// Fails when the access list is absent or null. Only plain allowing entries are listed, in list
// order and with duplicates kept; denying and other kinds are skipped. inheritsFromParent is true
// when the list is not protected.
bool DescribeDescriptor(PSECURITY_DESCRIPTOR descriptor, FolderAccess& access) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    BOOL present = FALSE, defaulted = FALSE;
    ACL* acl = nullptr;
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) || !present || !acl)
        return false;
    access.inheritsFromParent = (control & SE_DACL_PROTECTED) == 0;
    access.allowed.clear();
    for (DWORD index = 0; index < acl->AceCount; ++index) {
        void* ace = nullptr;
        if (!GetAce(acl, index, &ace)) return false;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        access.allowed.push_back(SidText(&allowed->SidStart));
    }
    return true;
}

}  // namespace

// The descriptor must outlive the CreateDirectoryW call, which fails when the path already exists.
// The descriptor's handles are not inheritable.
bool MakePrivateFolder(const std::string& path) {
    PrivateDescriptor descriptor;
    if (!descriptor.Build()) return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.Get(), FALSE};
    return CreateDirectoryW(SystemPath(path).c_str(), &attributes) != 0;
}

// Builds the same descriptor that MakePrivateFolder uses but creates nothing. Its description can
// therefore be compared with what ReadFolderAccess reads from a folder.
bool DescribePrivateFolderAccess(FolderAccess& access) {
    PrivateDescriptor descriptor;
    return descriptor.Build() && DescribeDescriptor(descriptor.Get(), access);
}

// A zero size from the probe call means the descriptor could not be read.
bool ReadFolderAccess(const std::string& path, FolderAccess& access) {
    const WideString widePath = SystemPath(path);
    const SECURITY_INFORMATION wanted = DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityW(widePath.c_str(), wanted, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<unsigned char> buffer(size);
    if (!GetFileSecurityW(widePath.c_str(), wanted, buffer.data(), size, &size)) return false;
    return DescribeDescriptor(buffer.data(), access);
}

// Gives an empty string when the token cannot be read.
std::string CurrentUserSid() {
    SidBytes sid;
    return ReadUserSid(sid) ? SidText(sid.data()) : std::string();
}

}  // namespace platform
