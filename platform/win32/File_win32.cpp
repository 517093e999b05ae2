// CFile over the Win32 file API.
#include <windows.h>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/win32/SystemPath.h"

namespace {

// The handle is kept as an integer, and every Win32 call below turns it back into a HANDLE through
// this cast.
HANDLE ToHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

// Gives true only when CloseHandle succeeds, and it cannot throw.
bool platform::FileHandleTraits::Close(Handle value) noexcept {
    return CloseHandle(ToHandle(value)) != 0;
}

const char* const CFile::kOpenCall = "CreateFileW";
const char* const CFile::kCloseCall = "CloseHandle";

// Abort runs before the new open, so it happens even when the open then fails. Later flag tests
// win over earlier ones: modeReadWrite overrides modeWrite, and shareExclusive overrides
// shareDenyWrite. Without modeCreate the file must already exist. With modeCreate alone,
// CREATE_ALWAYS empties an existing file. With modeCreate and modeNoTruncate, OPEN_ALWAYS keeps
// the file's content.
bool CFile::TryOpen(const std::string& filePath, unsigned flags, std::uint32_t* systemError) {
    Abort();
    DWORD access = GENERIC_READ;
    if (flags & modeWrite) access = GENERIC_WRITE;
    if (flags & modeReadWrite) access = GENERIC_READ | GENERIC_WRITE;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (flags & shareDenyWrite) share = FILE_SHARE_READ;
    if (flags & shareExclusive) share = 0;
    DWORD disposition = OPEN_EXISTING;
    if (flags & modeCreate) disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    HANDLE h = CreateFileW(platform::SystemPath(filePath).c_str(), access, share, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // systemError may be null. On failure the handle and path are left as they are.
    if (h == INVALID_HANDLE_VALUE) {
        if (systemError) *systemError = GetLastError();
        return false;
    }
    handle.reset(reinterpret_cast<std::intptr_t>(h));
    path = filePath;
    return true;
}

// Any SeekPosition other than begin or current counts from the end. The result is the new position
// from the start of the file, and a failure throws rather than returning.
std::uint64_t CFile::Seek(std::int64_t offset, SeekPosition from) {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER result;
    DWORD method = from == begin ? FILE_BEGIN : from == current ? FILE_CURRENT : FILE_END;
    if (!SetFilePointerEx(ToHandle(handle.get()), distance, &result, method))
        ThrowLastError("SetFilePointerEx");
    return static_cast<std::uint64_t>(result.QuadPart);
}

// Moving the pointer by zero from the current position reads the position without changing it.
std::uint64_t CFile::GetPosition() const {
    LARGE_INTEGER zero{};
    LARGE_INTEGER result;
    if (!SetFilePointerEx(ToHandle(handle.get()), zero, &result, FILE_CURRENT))
        ThrowLastError("SetFilePointerEx");
    return static_cast<std::uint64_t>(result.QuadPart);
}

std::uint64_t CFile::GetLength() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(ToHandle(handle.get()), &size)) ThrowLastError("GetFileSizeEx");
    return static_cast<std::uint64_t>(size.QuadPart);
}

// SetEndOfFile cuts or extends the file at the current pointer, so the pointer is moved to length
// first. Afterwards the old position comes back, clamped to the new end. For example, at position
// 500 with length 200 the pointer ends at 200, while at position 100 it returns to 100. If
// SetEndOfFile throws, the pointer stays at length.
void CFile::SetLength(std::uint64_t length) {
    std::uint64_t keep = GetPosition();
    Seek(static_cast<std::int64_t>(length), begin);
    if (!SetEndOfFile(ToHandle(handle.get()))) ThrowLastError("SetEndOfFile");
    Seek(static_cast<std::int64_t>(keep < length ? keep : length), begin);
}

// Unlike the other members, this one reports failure as false instead of throwing. A zero
// attributes argument is replaced by kAttributeNormal rather than passed on.
bool CFile::SetTimesAndAttributes(std::int64_t modified, std::int64_t accessed,
                                  std::uint32_t attributes) {
    // One call sets both; zero creation and change times are left as they are.
    FILE_BASIC_INFO info = {};
    info.LastAccessTime.QuadPart = static_cast<LONGLONG>(platform::FileTimeFromUnix(accessed));
    info.LastWriteTime.QuadPart = static_cast<LONGLONG>(platform::FileTimeFromUnix(modified));
    info.FileAttributes = attributes != 0 ? attributes : platform::kAttributeNormal;
    return SetFileInformationByHandle(ToHandle(handle.get()), FileBasicInfo, &info, sizeof info) !=
           0;
}

void CFile::Flush() {
    if (!FlushFileBuffers(ToHandle(handle.get()))) ThrowLastError("FlushFileBuffers");
}

// Gives the count actually read. Fewer bytes than asked, zero at the end of the file included, is
// not an error.
std::uint32_t CFile::Read(void* buffer, std::uint32_t count) {
    DWORD done = 0;
    if (!ReadFile(ToHandle(handle.get()), buffer, count, &done, nullptr))
        ThrowLastError("ReadFile");
    return done;
}

void CFile::Write(const void* buffer, std::uint32_t count) {
    DWORD done = 0;
    if (!WriteFile(ToHandle(handle.get()), buffer, count, &done, nullptr))
        ThrowLastError("WriteFile");
    // A short write without an error means the disk is full.
    if (done != count) throw CFileException(ERROR_DISK_FULL, path, "WriteFile");
}
