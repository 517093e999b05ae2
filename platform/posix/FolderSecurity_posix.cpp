// Private folders on POSIX: mode 0700; the owner, the group and others stand in for the entries.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FolderSecurity.h"
#include "platform/posix/NativePath.h"

namespace platform {

namespace {

std::string UserText(uid_t user) { return "uid:" + std::to_string(user); }

}  // namespace

bool MakePrivateFolder(const std::string& path) {
    return ::mkdir(NativePath(path).c_str(), 0700) == 0;
}

bool DescribePrivateFolderAccess(FolderAccess& access) {
    access.inheritsFromParent = false;
    access.allowed = {CurrentUserSid()};
    return true;
}

bool ReadFolderAccess(const std::string& path, FolderAccess& access) {
    struct stat info;
    if (::lstat(NativePath(path).c_str(), &info) != 0) return false;
    // Mode bits are never inherited; each class with any right counts as an entry.
    access.inheritsFromParent = false;
    access.allowed.clear();
    if (info.st_mode & S_IRWXU) access.allowed.push_back(UserText(info.st_uid));
    if (info.st_mode & S_IRWXG) access.allowed.push_back("gid:" + std::to_string(info.st_gid));
    if (info.st_mode & S_IRWXO) access.allowed.push_back("others");
    return true;
}

std::string CurrentUserSid() { return UserText(::geteuid()); }

}  // namespace platform
