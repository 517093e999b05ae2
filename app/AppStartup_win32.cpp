// The start-up steps both launcher images share.
#include "app/AppStartup_win32.h"

#include <windows.h>

#include "platform/FileSystem.h"

std::string NameOfModule() {
    std::string name = platform::ModulePath();
    std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// The call is looked up because Vista and Windows 7 without its loader update lack it; there the
// current folder at least leaves the search.
void RestrictDllSearch() {
    using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // Through void(*)(): the one function pointer type GCC lets any other be cast from.
    const auto setDefaultDirectories = reinterpret_cast<SetDefaultDirectories>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefaultDirectories == nullptr || !setDefaultDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        SetDllDirectoryA("");
}
