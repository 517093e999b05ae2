// Terminal test of the standard streams: a console answers GetConsoleMode. The runtime's _isatty
// would also say yes for NUL and every other character device, and a progress line written to
// NUL for each entry costs a system call each for nothing.
#include <windows.h>

#include "platform/Console.h"

namespace platform {

bool IsTerminal(StandardStream stream) {
    const HANDLE handle =
        GetStdHandle(stream == StandardStream::error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetConsoleMode(handle, &mode) != 0;
}

}  // namespace platform
