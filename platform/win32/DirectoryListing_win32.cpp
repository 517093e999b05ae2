// Folder listing over FindFirstFileA/FindNextFileA.
#include <windows.h>

#include "platform/DirectoryListing.h"

namespace platform {

namespace {

// A search handle that knows its own invalid value.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle(handle) {}
    ~FindHandle() {
        if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE Get() const { return handle; }
    bool IsValid() const { return handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle;
};

}  // namespace

bool ListFolder(const std::string& folder, std::vector<DirectoryItem>& items) {
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA found;
    FindHandle search(FindFirstFileA(pattern.c_str(), &found));
    if (!search.IsValid()) return false;
    items.clear();
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        DirectoryItem item;
        item.name = name;
        item.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        item.sizeBytes =
            item.isFolder ? 0 : (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        item.modified = (static_cast<FileTime>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                        found.ftLastWriteTime.dwLowDateTime;
        item.attributes = found.dwFileAttributes;
        items.push_back(std::move(item));
    } while (FindNextFileA(search.Get(), &found));
    return GetLastError() == ERROR_NO_MORE_FILES;
}

}  // namespace platform
