// Checked deletion on POSIX: the folder the name lies in is resolved and compared, then the name
// (a link as the link) is unlinked.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/CheckedDeletion.h"
#include "platform/posix/NativePath.h"

namespace platform {

namespace {

std::string RealPath(const std::string& native) {
    const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(native.c_str(), nullptr),
                                                            &::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace

std::string ResolvedFolderPath(const std::string& folder) { return RealPath(NativePath(folder)); }

CheckedDeletion DeleteListedFile(const std::string& path, const std::string& resolvedFolder,
                                 const std::string& relative, bool keepHidden,
                                 bool stopOnAttributeFailure) {
    (void)keepHidden;  // POSIX keeps no hidden attribute: a dot name is a name like any other
    (void)stopOnAttributeFailure;
    const std::string native = NativePath(path);
    struct stat status;
    if (::lstat(native.c_str(), &status) != 0)
        return errno == ENOENT ? CheckedDeletion::missing : CheckedDeletion::failed;
    const std::string expected = NativePath(resolvedFolder + "\\" + relative);
    const std::size_t cut = native.rfind('/');
    const std::size_t expectedCut = expected.rfind('/');
    if (S_ISDIR(status.st_mode) || resolvedFolder.empty() || cut == std::string::npos ||
        RealPath(native.substr(0, cut)) != expected.substr(0, expectedCut)) {
        errno = EACCES;
        return CheckedDeletion::elsewhere;
    }
    if (::unlink(native.c_str()) != 0)
        return errno == ENOENT ? CheckedDeletion::missing : CheckedDeletion::failed;
    return CheckedDeletion::deleted;
}

}  // namespace platform
