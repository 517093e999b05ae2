// System error codes and texts on Windows: GetLastError and FormatMessageW, as UTF-8.
#include <windows.h>

#include <cerrno>

#include "platform/SystemError.h"
#include "platform/win32/WideText.h"

namespace platform {

// Hands back the calling thread's last Win32 error code unchanged, so it can be passed to
// IsMissingPathError or SystemErrorText.
std::uint32_t LastSystemError() { return GetLastError(); }
void SetLastSystemError(std::uint32_t code) { SetLastError(code); }
bool IsMissingPathError(std::uint32_t code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}
int RuntimeErrorNumber() { return errno; }
void SetRuntimeErrorNumber(int value) { errno = value; }

std::string SystemErrorText(std::uint32_t code) {
    wchar_t* text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call allocate the text itself and store its address
    // through the pointer-to-pointer cast; length counts UTF-16 units without the terminator, and
    // zero leaves the result empty.
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text),
        0, nullptr);
    std::string result;
    if (length != 0 && text) result = Narrow(text, length);
    // The buffer came from the system's allocator because of ALLOCATE_BUFFER, so it is given back
    // with LocalFree.
    if (text) LocalFree(text);
    return result;
}

}  // namespace platform
