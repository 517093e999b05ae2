// Elevation from the process token.
#include <windows.h>

#include "platform/Elevation.h"
#include "platform/win32/Handles.h"

namespace platform {

bool IsProcessElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    const NullKernelHandle owned(token);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    // A token that cannot tell is taken for elevated: the check it costs is only time.
    if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size))
        return true;
    return elevation.TokenIsElevated != 0;
}

}  // namespace platform
