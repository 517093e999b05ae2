// CFile over POSIX file descriptors. POSIX has no share modes; they are accepted and ignored.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/posix/NativePath.h"

CFile::CFile(const std::string& filePath, unsigned flags) { Open(filePath, flags); }

CFile::~CFile() { Abort(); }

CFile::CFile(CFile&& other) noexcept : handle(other.handle), path(std::move(other.path)) {
    other.handle = invalidHandle;
}

CFile& CFile::operator=(CFile&& other) noexcept {
    if (this != &other) {
        Abort();
        handle = other.handle;
        path = std::move(other.path);
        other.handle = invalidHandle;
    }
    return *this;
}

bool CFile::TryOpen(const std::string& filePath, unsigned flags, std::uint32_t* systemError) {
    Abort();
    int oflags = O_RDONLY;
    if (flags & modeWrite) oflags = O_WRONLY;
    if (flags & modeReadWrite) oflags = O_RDWR;
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
    }
    int fd = ::open(platform::NativePath(filePath).c_str(), oflags | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // Directories open for reading on POSIX; Windows refuses them, and so do we.
        struct stat info;
        if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(fd);
            errno = EISDIR;
            fd = -1;
        }
    }
    if (fd < 0) {
        if (systemError) *systemError = static_cast<std::uint32_t>(errno);
        return false;
    }
    handle = fd;
    path = filePath;
    return true;
}

void CFile::Open(const std::string& filePath, unsigned flags) {
    std::uint32_t error = 0;
    if (!TryOpen(filePath, flags, &error)) throw CFileException(error, filePath, "open");
}

void CFile::Close() {
    if (!IsOpen()) return;
    int fd = static_cast<int>(handle);
    handle = invalidHandle;
    if (::close(fd) != 0) throw CFileException(static_cast<std::uint32_t>(errno), path, "close");
}

void CFile::Abort() noexcept {
    if (IsOpen()) ::close(static_cast<int>(handle));
    handle = invalidHandle;
}

void CFile::ThrowLastError(const char* operation) const {
    throw CFileException(static_cast<std::uint32_t>(errno), path, operation);
}

std::uint64_t CFile::Seek(std::int64_t offset, SeekPosition from) {
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t result = ::lseek(static_cast<int>(handle), static_cast<off_t>(offset), whence);
    if (result < 0) ThrowLastError("lseek");
    return static_cast<std::uint64_t>(result);
}

std::uint64_t CFile::GetPosition() const {
    off_t result = ::lseek(static_cast<int>(handle), 0, SEEK_CUR);
    if (result < 0) ThrowLastError("lseek");
    return static_cast<std::uint64_t>(result);
}

std::uint64_t CFile::GetLength() const {
    struct stat info;
    if (::fstat(static_cast<int>(handle), &info) != 0) ThrowLastError("fstat");
    return static_cast<std::uint64_t>(info.st_size);
}

void CFile::SetLength(std::uint64_t length) {
    if (::ftruncate(static_cast<int>(handle), static_cast<off_t>(length)) != 0)
        ThrowLastError("ftruncate");
}

void CFile::Flush() {
    if (::fsync(static_cast<int>(handle)) != 0 && errno != EINVAL) ThrowLastError("fsync");
}

std::uint32_t CFile::Read(void* buffer, std::uint32_t count) {
    std::uint32_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t n = ::read(static_cast<int>(handle), out + total, count - total);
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
        ssize_t n = ::write(static_cast<int>(handle), in + total, count - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowLastError("write");
        }
        if (n == 0) throw CFileException(ENOSPC, path, "write");
        total += static_cast<std::uint32_t>(n);
    }
}
