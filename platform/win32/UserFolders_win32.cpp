// The user's folders from the shell.
#include <windows.h>
#include <shlobj.h>

#include "platform/UserFolders.h"
#include "platform/win32/Handles.h"
#include "platform/win32/WideText.h"

namespace platform {

std::string LocalAppDataFolder() {
    // Loaded here, from the system folder, as for recycling: only packages with a cache need it.
    const ModuleHandle shell(LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!shell) return std::string();
    using FolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    // Through void(*)(): the one function pointer type GCC lets any other be cast from.
    const auto folderPath = reinterpret_cast<FolderPath>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell.get(), "SHGetFolderPathW")));
    // The shell's limit for this call is MAX_PATH; it fails rather than cut a longer path.
    wchar_t path[MAX_PATH + 1] = {};
    if (folderPath == nullptr || FAILED(folderPath(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE,
                                                   nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::string();
    std::string folder = Narrow(path);
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

}  // namespace platform
