// CFile over POSIX file descriptors. POSIX has no share modes; they are accepted and ignored.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <utility>

#include "platform/File.h"
#include "platform/posix/AttributeMode.h"
#include "platform/posix/NativePath.h"

// Reports whether close succeeded.
bool platform::FileHandleTraits::Close(Handle value) noexcept {
    return ::close(static_cast<int>(value)) == 0;
}

const char* const CFile::kOpenCall = "open";
const char* const CFile::kCloseCall = "close";

// Abort drops any file already held. modeReadWrite wins over modeWrite. Without modeCreate the
// file must already exist, and with it the file is truncated unless modeNoTruncate is set. New
// files get 0644 before the umask, and O_CLOEXEC keeps the descriptor out of spawned programs.
bool CFile::TryOpen(const std::string& filePath, unsigned flags, std::uint32_t* systemError) {
    Abort();
    int oflags = O_RDONLY;
    if (flags & modeWrite) oflags = O_WRONLY;
    if (flags & modeReadWrite) oflags = O_RDWR;
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
    }
    platform::FileHandle opened(
        ::open(platform::NativePath(filePath).c_str(), oflags | O_CLOEXEC, 0644));
    if (opened) {
        // Directories open for reading on POSIX; Windows refuses them, and so do we.
        struct stat info;
        // Setting errno after the reset makes systemError report EISDIR.
        if (::fstat(static_cast<int>(opened.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
            opened.reset();
            errno = EISDIR;
        }
    }
    if (!opened) {
        if (systemError) *systemError = static_cast<std::uint32_t>(errno);
        return false;
    }
    handle = std::move(opened);
    path = filePath;
    return true;
}

// Returns the new absolute position and throws when lseek fails, for example on a negative result.
std::uint64_t CFile::Seek(std::int64_t offset, SeekPosition from) {
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t result = ::lseek(static_cast<int>(handle.get()), static_cast<off_t>(offset), whence);
    if (result < 0) ThrowLastError("lseek");
    return static_cast<std::uint64_t>(result);
}

std::uint64_t CFile::GetPosition() const {
    off_t result = ::lseek(static_cast<int>(handle.get()), 0, SEEK_CUR);
    if (result < 0) ThrowLastError("lseek");
    return static_cast<std::uint64_t>(result);
}

std::uint64_t CFile::GetLength() const {
    struct stat info;
    if (::fstat(static_cast<int>(handle.get()), &info) != 0) ThrowLastError("fstat");
    return static_cast<std::uint64_t>(info.st_size);
}

// ftruncate cuts the file or extends it with zeros and leaves the position where it is.
void CFile::SetLength(std::uint64_t length) {
    if (::ftruncate(static_cast<int>(handle.get()), static_cast<off_t>(length)) != 0)
        ThrowLastError("ftruncate");
}

// Times are set in whole seconds, since tv_nsec stays zero from the braces. fchmod runs only when
// the mode really changes, so a file we may not chmod still succeeds. A failing fchmod returns
// false after the times are already set.
bool CFile::SetTimesAndAttributes(std::int64_t modified, std::int64_t accessed,
                                  std::uint32_t attributes) {
    const int descriptor = static_cast<int>(handle.get());
    struct timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(accessed);
    times[1].tv_sec = static_cast<time_t>(modified);
    if (::futimens(descriptor, times) != 0) return false;
    struct stat info;
    if (::fstat(descriptor, &info) != 0) return false;
    const mode_t permissions = info.st_mode & 07777;
    const mode_t mode = platform::ModeWithAttributes(permissions, attributes);
    return mode == permissions || ::fchmod(descriptor, mode) == 0;
}

void CFile::Flush() {
    // EINVAL comes from descriptors that cannot be synced, such as pipes, and is ignored.
    if (::fsync(static_cast<int>(handle.get())) != 0 && errno != EINVAL) ThrowLastError("fsync");
}

// Loops until count bytes arrive, so a short total means end of file. EINTR is retried.
std::uint32_t CFile::Read(void* buffer, std::uint32_t count) {
    std::uint32_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t n = ::read(static_cast<int>(handle.get()), out + total, count - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowLastError("read");
        }
        if (n == 0) break;
        total += static_cast<std::uint32_t>(n);
    }
    return total;
}

void CFile::Write(const void* buffer, std::uint32_t count) {
    std::uint32_t total = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (total < count) {
        ssize_t n = ::write(static_cast<int>(handle.get()), in + total, count - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowLastError("write");
        }
        // A write of zero bytes when some were asked for is reported as a full disk.
        if (n == 0) throw CFileException(ENOSPC, path, "write");
        total += static_cast<std::uint32_t>(n);
    }
}
