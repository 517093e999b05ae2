// Lock files over flock: deletion succeeds only for whoever can take the lock.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/LockFile.h"
#include "platform/posix/NativePath.h"

namespace platform {

struct CLockFile::State {
    FileHandle file;
};

CLockFile::CLockFile() : state(std::make_unique<State>()) {}
CLockFile::~CLockFile() = default;

std::uint32_t CLockFile::Hold(const std::string& path) {
    FileHandle file(
        ::open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file) return static_cast<std::uint32_t>(errno);
    if (::flock(static_cast<int>(file.get()), LOCK_EX | LOCK_NB) != 0)
        return static_cast<std::uint32_t>(errno);
    state->file = std::move(file);
    return 0;
}

void CLockFile::Release() { state->file.reset(); }

bool CLockFile::IsHeld() const { return state->file.valid(); }

bool RemoveAbandonedLock(const std::string& path) {
    const std::string native = NativePath(path);
    FileHandle file(::open(native.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!file || ::flock(static_cast<int>(file.get()), LOCK_EX | LOCK_NB) != 0) return false;
    return ::unlink(native.c_str()) == 0;
}

}  // namespace platform
