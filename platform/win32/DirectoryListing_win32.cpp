// Folder listing over FindFirstFileW/FindNextFileW, and resolved paths.
#include <windows.h>

#include "platform/DirectoryListing.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WideText.h"

namespace platform {

bool ListFolder(const std::string& folder, std::vector<DirectoryItem>& items) {
    std::string pattern = folder;
    // A separator is added only when it is missing, so "C:\" and "C:\dir" both become patterns
    // ending in "\*".
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found;
    FindHandle search(FindFirstFileW(SystemPath(pattern).c_str(), &found));
    if (!search) return false;
    // The items are cleared only after the search opens, so a failed open leaves the caller's list
    // as it was.
    items.clear();
    do {
        std::string name = Narrow(found.cFileName);
        if (name == "." || name == "..") continue;
        DirectoryItem item;
        item.name = name;
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        item.type = isFolder ? ItemType::folder : ItemType::file;
        item.isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // Folders report size zero. A file's two 32-bit halves join into 64 bits: a high half of 1
        // and a low half of 0 give 4294967296 bytes.
        item.sizeBytes =
            isFolder ? 0
                     : (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        item.modified = (static_cast<FileTime>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                        found.ftLastWriteTime.dwLowDateTime;
        item.attributes = found.dwFileAttributes;
        items.push_back(std::move(item));
    } while (FindNextFileW(search.get(), &found));
    // The loop stops on any FindNextFileW failure. Only running out of entries counts as success;
    // any other error returns false with a partial list.
    return GetLastError() == ERROR_NO_MORE_FILES;
}

std::string ResolvedPath(const std::string& path) {
    // Backup semantics let a folder be opened; no access is asked for, only the handle's name.
    const KernelHandle handle(CreateFileW(
        SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // An unopenable path, or a failed lookup below, gives an empty string.
    if (!handle) return {};
    WideString resolved(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetFinalPathNameByHandleW(
            handle.get(), &resolved[0], static_cast<DWORD>(resolved.size()), VOLUME_NAME_DOS);
        if (length == 0) return {};
        // When the name fits, the call returns its length without the terminator. Otherwise it
        // returns the size needed, so a result below the buffer size means the name is complete.
        if (length < resolved.size()) {
            resolved.resize(length);
            break;
        }
        resolved.resize(length);  // the size needed, terminator included
    }
    return Narrow(WithoutLongPrefix(resolved));
}

}  // namespace platform
