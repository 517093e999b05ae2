// Checked deletion through the opened handle: its resolved path compared, then its disposition set.
#include <windows.h>

#include "platform/CheckedDeletion.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

WideString FinalPathOf(HANDLE handle) {
    WideString path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return WideString();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::string ResolvedFolderPath(const std::string& folder) {
    KernelHandle handle(CreateFileW(SystemPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return std::string();
    return Narrow(FinalPathOf(handle.get()));
}

CheckedDeletion DeleteListedFile(const std::string& path, const std::string& resolvedFolder,
                                 const std::string& relative, bool keepHidden,
                                 bool stopOnAttributeFailure) {
    KernelHandle handle(
        CreateFileW(SystemPath(path).c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle)
        return IsMissing(GetLastError()) ? CheckedDeletion::missing : CheckedDeletion::failed;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof basic))
        return CheckedDeletion::failed;
    const WideString expected = Wide(resolvedFolder + "\\" + relative);
    const WideString resolved = FinalPathOf(handle.get());
    const bool plainFolder = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                             (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    if (plainFolder || resolvedFolder.empty() || resolved.empty() ||
        CompareStringOrdinal(resolved.c_str(), static_cast<int>(resolved.size()), expected.c_str(),
                             static_cast<int>(expected.size()), TRUE) != CSTR_EQUAL) {
        SetLastError(ERROR_ACCESS_DENIED);
        return CheckedDeletion::elsewhere;
    }
    if (keepHidden && (basic.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        return CheckedDeletion::keptHidden;
    FILE_BASIC_INFO normal{};  // zero times leave the times as they are
    normal.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(handle.get(), FileBasicInfo, &normal, sizeof normal) &&
        stopOnAttributeFailure)
        return CheckedDeletion::failed;
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition,
                                    sizeof disposition))
        return CheckedDeletion::failed;
    return CheckedDeletion::deleted;
}

}  // namespace platform
