// Standard error over GetConsoleMode, WriteConsoleW and WriteFile.
#include <windows.h>

#include "platform/StandardError.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

HANDLE StandardErrorHandle() {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// The null device is a character device too, which _isatty counts as a terminal; only a console
// answers GetConsoleMode.
bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool StandardErrorIsConsole() { return IsConsole(StandardErrorHandle()); }

void WriteStandardError(const std::string& utf8Text) {
    HANDLE handle = StandardErrorHandle();
    if (handle == nullptr || utf8Text.empty()) return;
    if (IsConsole(handle)) {
        // The console shows UTF-16 whatever its code page; the code page is the program's business.
        const WideString text = Wide(utf8Text);
        DWORD written = 0;
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const char* next = utf8Text.data();
    std::size_t left = utf8Text.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, next, static_cast<DWORD>(left), &written, nullptr) || written == 0)
            return;
        next += written;
        left -= written;
    }
}

}  // namespace platform
