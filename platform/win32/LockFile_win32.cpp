// Lock files over a handle opened without delete sharing.
#include <windows.h>

#include "platform/LockFile.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemPath.h"

namespace platform {

struct CLockFile::State {
    KernelHandle file;
};

CLockFile::CLockFile() : state(std::make_unique<State>()) {}
CLockFile::~CLockFile() = default;

std::uint32_t CLockFile::Hold(const std::string& path) {
    // Others may read it, nobody may write, rename or delete it while we hold it.
    KernelHandle file(CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN,
                                  nullptr));
    if (!file) return GetLastError();
    state->file = std::move(file);
    return 0;
}

void CLockFile::Release() { state->file.reset(); }

bool CLockFile::IsHeld() const { return state->file.valid(); }

bool RemoveAbandonedLock(const std::string& path) {
    return DeleteFileW(SystemPath(path).c_str()) != 0;
}

}  // namespace platform
