// Lock files over flock. A lock is made under a temporary name, locked, and only then linked to
// its path, so that no one can find it there unlocked.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/LockFile.h"
#include "platform/Random.h"
#include "platform/posix/NativePath.h"

namespace platform {

namespace {

bool LockNow(const FileHandle& file) {
    return ::flock(static_cast<int>(file.get()), LOCK_EX | LOCK_NB) == 0;
}

// Whether the path still names the file we hold: someone may have removed or replaced it
// between our open and our lock.
bool PathNamesFile(const std::string& nativePath, const FileHandle& file) {
    struct stat held {
    }, named{};
    if (::fstat(static_cast<int>(file.get()), &held) != 0 || held.st_nlink == 0) return false;
    if (::lstat(nativePath.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// A name beside the lock that no other maker picks: the process and a random number.
std::string TemporaryNameFor(const std::string& nativePath) {
    std::uint64_t nonce = 0;
    FillSecureRandom(&nonce, sizeof nonce);
    return nativePath + "." + std::to_string(::getpid()) + "." + std::to_string(nonce) + ".new";
}

}  // namespace

struct CLockFile::State {
    FileHandle file;
    std::string nativePath;
};

CLockFile::CLockFile() : state(std::make_unique<State>()) {}
CLockFile::~CLockFile() = default;

std::uint32_t CLockFile::Create(const std::string& path) {
    const std::string native = NativePath(path);
    const std::string temporary = TemporaryNameFor(native);
    FileHandle file(
        ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file) return static_cast<std::uint32_t>(errno);
    int error = LockNow(file) ? 0 : errno;
    // link refuses a path that exists: the lock appears at its path already held, or not at all.
    if (error == 0 && ::link(temporary.c_str(), native.c_str()) != 0) error = errno;
    ::unlink(temporary.c_str());
    if (error != 0) return static_cast<std::uint32_t>(error);
    state->file = std::move(file);
    state->nativePath = native;
    return 0;
}

std::uint32_t CLockFile::TakeOver(const std::string& path) {
    const std::string native = NativePath(path);
    FileHandle file(::open(native.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file) return static_cast<std::uint32_t>(errno);
    struct stat information {};
    if (::fstat(static_cast<int>(file.get()), &information) != 0)
        return static_cast<std::uint32_t>(errno);
    if (!S_ISREG(information.st_mode)) return EACCES;
    if (!LockNow(file)) return static_cast<std::uint32_t>(errno);
    if (!PathNamesFile(native, file)) return ESTALE;
    state->file = std::move(file);
    state->nativePath = native;
    return 0;
}

bool CLockFile::Remove() {
    if (!state->file) return false;
    const bool removed =
        PathNamesFile(state->nativePath, state->file) && ::unlink(state->nativePath.c_str()) == 0;
    Release();
    return removed;
}

void CLockFile::Release() {
    state->file.reset();
    state->nativePath.clear();
}

bool CLockFile::IsHeld() const { return state->file.valid(); }

std::intptr_t CLockFile::NativeHandle() const {
    return static_cast<std::intptr_t>(state->file.get());
}

bool RemoveAbandonedLock(const std::string& path) {
    CLockFile lock;
    return lock.TakeOver(path) == 0 && lock.Remove();
}

}  // namespace platform
