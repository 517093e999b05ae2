// The user's folders from the shell.
#include <windows.h>
#include <shlobj.h>

#include "platform/UserFolders.h"
#include "platform/win32/WideText.h"

namespace platform {

std::string LocalAppDataFolder() {
    // The shell's limit for this call is MAX_PATH; it fails rather than cut a longer path.
    wchar_t path[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, path)))
        return std::string();
    std::string folder = Narrow(path);
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

}  // namespace platform
