// Lock files over a handle opened without delete sharing, deleted through that same handle.
#include <windows.h>

#include "platform/LockFile.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemPath.h"

namespace platform {

namespace {

// Others may read it; nobody else may write, rename or delete it while we hold it, and nobody
// can take it over (that asks for delete access).
constexpr DWORD kLockAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
constexpr DWORD kLockSharing = FILE_SHARE_READ;

}  // namespace

struct CLockFile::State {
    KernelHandle file;
};

CLockFile::CLockFile() : state(std::make_unique<State>()) {}
CLockFile::~CLockFile() = default;

std::uint32_t CLockFile::Create(const std::string& path) {
    KernelHandle file(CreateFileW(SystemPath(path).c_str(), kLockAccess, kLockSharing, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file) return GetLastError();
    state->file = std::move(file);
    return 0;
}

std::uint32_t CLockFile::TakeOver(const std::string& path) {
    KernelHandle file(CreateFileW(SystemPath(path).c_str(), kLockAccess, kLockSharing, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return GetLastError();
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.get(), &information)) return GetLastError();
    if (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        return ERROR_ACCESS_DENIED;
    state->file = std::move(file);
    return 0;
}

bool CLockFile::Remove() {
    if (!state->file) return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    const bool marked = SetFileInformationByHandle(state->file.get(), FileDispositionInfo,
                                                   &disposition, sizeof disposition) != 0;
    // The file goes when the last handle to it closes: ours now, or the program's later.
    state->file.reset();
    return marked;
}

void CLockFile::Release() { state->file.reset(); }

bool CLockFile::IsHeld() const { return state->file.valid(); }

std::intptr_t CLockFile::NativeHandle() const {
    return reinterpret_cast<std::intptr_t>(state->file.get());
}

bool RemoveAbandonedLock(const std::string& path) {
    CLockFile lock;
    return lock.TakeOver(path) == 0 && lock.Remove();
}

}  // namespace platform
