// Whole-or-nothing tree deletion: every item held exclusively and marked for deletion through its
// own handle, marks taken back when any one refuses.
#include <windows.h>

#include <vector>

#include "platform/UnusedTree.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

struct TreeItem {
    std::string path;
    bool isFolder = false;  // a plain folder, entered; links are items of their own
    KernelHandle handle;
    DWORD attributes = 0;
    bool attributesChanged = false;
    bool marked = false;
};

// Appends everything below folder, parents before their children; false when a folder cannot be
// listed.
bool ListBelow(const std::string& folder, std::vector<TreeItem>& items) {
    WIN32_FIND_DATAW found{};
    FindHandle search(FindFirstFileW(SystemPath(folder + "\\*").c_str(), &found));
    if (!search) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::string name = Narrow(found.cFileName);
        if (name == "." || name == "..") continue;
        TreeItem item;
        item.path = folder + "\\" + name;
        item.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        // The path is copied: the list grows below, which moves the items.
        const std::string path = item.path;
        const bool enter = item.isFolder;
        items.push_back(std::move(item));
        if (enter && !ListBelow(path, items)) return false;
    } while (FindNextFileW(search.get(), &found));
    return GetLastError() == ERROR_NO_MORE_FILES;
}

// No sharing at all: fails while anyone else has the item open, a process's current folder
// included.
bool HoldExclusively(TreeItem& item) {
    item.handle.reset(CreateFileW(
        SystemPath(item.path).c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr));
    if (!item.handle) return false;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(item.handle.get(), FileBasicInfo, &basic, sizeof basic))
        return false;
    item.attributes = basic.FileAttributes;
    return true;
}

bool SetAttributes(TreeItem& item, DWORD attributes) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes;  // zero times leave the times as they are
    return SetFileInformationByHandle(item.handle.get(), FileBasicInfo, &basic, sizeof basic) != 0;
}

bool Mark(TreeItem& item, bool deleteIt) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteIt ? TRUE : FALSE;
    return SetFileInformationByHandle(item.handle.get(), FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// A read-only item refuses the mark: its attribute is lifted first (and put back on a retreat).
bool MarkForDeletion(TreeItem& item) {
    if (item.attributes & FILE_ATTRIBUTE_READONLY) {
        item.attributesChanged = SetAttributes(
            item, (item.attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL);
        if (!item.attributesChanged) return false;
    }
    item.marked = Mark(item, true);
    return item.marked;
}

void TakeBack(std::vector<TreeItem>& items) {
    for (TreeItem& item : items) {
        if (item.marked) Mark(item, false);
        if (item.attributesChanged) SetAttributes(item, item.attributes);
    }
}

}  // namespace

bool RemoveUnusedTree(const std::string& folder) {
    std::vector<TreeItem> items(1);
    items[0].path = folder;
    items[0].isFolder = true;
    const DWORD rootAttributes = GetFileAttributesW(SystemPath(folder).c_str());
    if (rootAttributes == INVALID_FILE_ATTRIBUTES ||
        (rootAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (rootAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;
    if (!ListBelow(folder, items)) return false;
    for (TreeItem& item : items)
        if (!HoldExclusively(item)) return false;

    // Files and links first: a running program's image refuses here, before anything is gone.
    for (TreeItem& item : items) {
        if (item.isFolder || MarkForDeletion(item)) continue;
        TakeBack(items);
        return false;
    }
    for (TreeItem& item : items)
        if (!item.isFolder) item.handle.reset();
    // Folders from the deepest up, each empty by now unless someone has just made a file in it.
    bool whole = true;
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if (!item->isFolder) continue;
        whole = MarkForDeletion(*item) && whole;
        item->handle.reset();
    }
    return whole && GetFileAttributesW(SystemPath(folder).c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace platform
