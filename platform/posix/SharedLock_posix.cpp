// Shared and sole lock files over flock, checked against a removal between open and lock.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/SharedLock.h"
#include "platform/posix/NativePath.h"

namespace platform {

struct CSharedLock::State {
    FileHandle file;
    std::string path;
    Mode mode = Mode::shared;
};

CSharedLock::CSharedLock() : state(std::make_unique<State>()) {}
CSharedLock::~CSharedLock() = default;

std::uint32_t CSharedLock::TryHold(const std::string& path, Mode mode) {
    Release();
    const std::string native = NativePath(path);
    FileHandle file(::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file) return static_cast<std::uint32_t>(errno);
    const int descriptor = static_cast<int>(file.get());
    const int operation = (mode == Mode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (::flock(descriptor, operation) != 0)
        return errno == EWOULDBLOCK ? kLockBusy : static_cast<std::uint32_t>(errno);
    // The file may have been removed by its sole holder between our open and our lock; a lock
    // on a file that no longer has the name locks nothing.
    struct stat held, named;
    if (::fstat(descriptor, &held) != 0 || ::lstat(native.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev)
        return kLockBusy;
    state->file = std::move(file);
    state->path = native;
    state->mode = mode;
    return 0;
}

void CSharedLock::Release() { state->file.reset(); }

bool CSharedLock::IsHeld() const { return state->file.valid(); }

std::intptr_t CSharedLock::NativeHandle() const {
    return static_cast<std::intptr_t>(state->file.get());
}

bool CSharedLock::RemoveAndRelease() {
    const bool removed =
        state->file.valid() && state->mode == Mode::alone && ::unlink(state->path.c_str()) == 0;
    Release();
    return removed;
}

}  // namespace platform
