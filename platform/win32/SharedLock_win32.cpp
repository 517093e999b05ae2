// Shared and sole lock files over the share modes of an open handle.
#include <windows.h>

#include "platform/SharedLock.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemPath.h"

namespace platform {

namespace {

// A file whose deletion is pending refuses every opener with ERROR_ACCESS_DENIED, and so does
// one whose access list denies us, or a folder in the file's place. Only the first is another
// holder, alive and about to let go: it refuses even a look at its attributes.
bool IsDeletionPending(const std::string& path) {
    if (GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_DELETE_PENDING;
}

}  // namespace

struct CSharedLock::State {
    KernelHandle file;
    Mode mode = Mode::shared;
};

CSharedLock::CSharedLock() : state(std::make_unique<State>()) {}
CSharedLock::~CSharedLock() = default;

std::uint32_t CSharedLock::TryHold(const std::string& path, Mode mode) {
    Release();
    // Shared holders read and let others read; the sole holder lets nobody in and may delete.
    const DWORD access = mode == Mode::shared ? GENERIC_READ : GENERIC_READ | DELETE;
    const DWORD sharing = mode == Mode::shared ? FILE_SHARE_READ : 0;
    KernelHandle file(CreateFileW(SystemPath(path).c_str(), access, sharing, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_DELETE_PENDING) return kLockBusy;
        if (error == ERROR_ACCESS_DENIED && IsDeletionPending(path)) return kLockBusy;
        return error;
    }
    state->file = std::move(file);
    state->mode = mode;
    return 0;
}

void CSharedLock::Release() { state->file.reset(); }

bool CSharedLock::IsHeld() const { return state->file.valid(); }

std::intptr_t CSharedLock::NativeHandle() const {
    return reinterpret_cast<std::intptr_t>(state->file.get());
}

bool CSharedLock::RemoveAndRelease() {
    bool removed = false;
    if (state->file.valid() && state->mode == Mode::alone) {
        FILE_DISPOSITION_INFO disposition{TRUE};
        removed = SetFileInformationByHandle(state->file.get(), FileDispositionInfo, &disposition,
                                             sizeof disposition) != 0;
    }
    Release();
    return removed;
}

}  // namespace platform
