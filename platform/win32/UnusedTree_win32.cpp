// Whole-or-nothing tree deletion: every item held exclusively and marked for deletion through its
// own handle, marks taken back when any one refuses.
#include <windows.h>

#include <vector>

#include "platform/UnusedTree.h"
#include "platform/win32/HandleLocation.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

struct TreeItem {
    std::string path;
    HandleLocation location;  // where the system says the opened item is: its parent's and its name
    bool isFolder = false;    // a plain folder, entered; links are items of their own
    KernelHandle handle;
    DWORD attributes = 0;
    bool attributesChanged = false;
    bool marked = false;
};

struct ListedItem {
    std::string name;
    LONGLONG fileId = 0;
};

// The items of the folder held by handle (opened for listing), read through that handle: the
// folder is held exclusively, so no search by path could open it, and no one can rename or swap it
// meanwhile. False when it cannot be listed.
bool ListHeldFolder(HANDLE folder, std::vector<ListedItem>& listed) {
    std::vector<unsigned char> buffer(64 * 1024);
    FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!GetFileInformationByHandleEx(folder, request, buffer.data(),
                                          static_cast<DWORD>(buffer.size())))
            return GetLastError() == ERROR_NO_MORE_FILES;
        request = FileIdBothDirectoryInfo;
        for (std::size_t at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
            const std::string name =
                Narrow(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != "." && name != "..") listed.push_back({name, entry->FileId.QuadPart});
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
}

// No sharing at all: fails while anyone else has the item open, a process's current folder
// included.
bool HoldExclusively(TreeItem& item) {
    // FILE_LIST_DIRECTORY (FILE_READ_DATA for a file): a held folder is listed through its handle.
    item.handle.reset(CreateFileW(
        SystemPath(item.path).c_str(),
        DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | FILE_LIST_DIRECTORY, 0, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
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

// Opens the item and judges it by the handle: a folder to enter only when it is a plain folder
// there, and only when the system resolved its path to the place the listing named.
bool HoldAndJudge(TreeItem& item, const HandleLocation& expected, LONGLONG listedFileId) {
    if (!HoldExclusively(item)) return false;
    item.location = LocationOf(item.handle.get());
    if (!(item.location == expected)) return false;
    // The very item the listing saw, not one put in its place since.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(item.handle.get(), &information) ||
        (static_cast<LONGLONG>(information.nFileIndexHigh) << 32 | information.nFileIndexLow) !=
            listedFileId)
        return false;
    item.isFolder = (item.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                    (item.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    return true;
}

bool RemoveUnusedTree(const std::string& folder, const AfterFolderListed& afterListed) {
    std::vector<TreeItem> items(1);
    items[0].path = folder;
    if (!HoldExclusively(items[0])) return false;
    items[0].location = LocationOf(items[0].handle.get());
    if ((items[0].attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (items[0].attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !items[0].location.known)
        return false;
    items[0].isFolder = true;
    // Parents before their children: each folder is held, and judged, before it is listed.
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (!items[index].isFolder) continue;
        const std::string path = items[index].path;
        const HandleLocation location = items[index].location;
        std::vector<ListedItem> listed;
        if (!ListHeldFolder(items[index].handle.get(), listed)) return false;
        if (afterListed) afterListed(path);
        for (const ListedItem& entry : listed) {
            TreeItem item;
            item.path = path + "\\" + entry.name;
            if (!HoldAndJudge(item, location.Below(entry.name), entry.fileId)) return false;
            items.push_back(std::move(item));
        }
    }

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
