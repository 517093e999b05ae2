// Checked deletion through the opened handle: its resolved path compared, then its disposition set.
#include <windows.h>

#include "platform/CheckedDeletion.h"
#include "platform/win32/HandleLocation.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

// Both codes count as missing, so a file that is gone, or one whose folder above is gone, reports
// missing rather than failed.
bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::string ResolvedFolderPath(const std::string& folder) {
    // Attribute access with every share mode opens the folder without getting in the way of
    // others; an unopenable folder gives an empty string, which DeleteListedFile then refuses as
    // elsewhere.
    KernelHandle handle(CreateFileW(SystemPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return std::string();
    const HandleLocation location = LocationOf(handle.get());
    // The volume's serial as text, then the path on it: what DeleteListedFile compares.
    return location.known ? std::to_string(location.volumeSerial) + ":" + Narrow(location.path)
                          : std::string();
}

CheckedDeletion DeleteListedFile(const std::string& path, const std::string& resolvedFolder,
                                 const std::string& relative, bool keepHidden,
                                 bool stopOnAttributeFailure) {
    // The reparse-point flag opens a link itself rather than its target, so the location compared
    // below is the link's own. Delete access is needed for the disposition set at the end.
    KernelHandle handle(
        CreateFileW(SystemPath(path).c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle)
        return IsMissing(GetLastError()) ? CheckedDeletion::missing : CheckedDeletion::failed;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof basic))
        return CheckedDeletion::failed;
    const HandleLocation resolved = LocationOf(handle.get());
    const std::string resolvedText =
        resolved.known ? std::to_string(resolved.volumeSerial) + ":" + Narrow(resolved.path)
                       : std::string();
    // A folder text that already ends in a backslash, such as a volume root, takes no extra
    // separator: "7:\Data" with "x.txt" expects "7:\Data\x.txt", while "7:\" expects "7:\x.txt".
    const bool root = !resolvedFolder.empty() && resolvedFolder.back() == '\\';
    const std::string expected = resolvedFolder + (root ? "" : "\\") + relative;
    const WideString resolvedWide = Wide(resolvedText), expectedWide = Wide(expected);
    const bool plainFolder = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                             (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    // The comparison is ordinal and ignores case. A plain folder, an unknown location on either
    // side, or any mismatch means the handle reached something other than the listed file, so
    // nothing is changed.
    if (plainFolder || resolvedFolder.empty() || resolvedText.empty() ||
        CompareStringOrdinal(resolvedWide.c_str(), static_cast<int>(resolvedWide.size()),
                             expectedWide.c_str(), static_cast<int>(expectedWide.size()),
                             TRUE) != CSTR_EQUAL) {
        // Callers that read the last error see access denied for a refused deletion.
        SetLastError(ERROR_ACCESS_DENIED);
        return CheckedDeletion::elsewhere;
    }
    // This is checked only after the location matches, so a hidden file found elsewhere is still
    // reported as elsewhere.
    if (keepHidden && (basic.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        return CheckedDeletion::keptHidden;
    FILE_BASIC_INFO normal{};  // zero times leave the times as they are
    normal.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    // Normal attributes clear read-only, which would otherwise make the disposition fail; a
    // failure here is ignored unless the caller asks to stop.
    if (!SetFileInformationByHandle(handle.get(), FileBasicInfo, &normal, sizeof normal) &&
        stopOnAttributeFailure)
        return CheckedDeletion::failed;
    // The file is removed once every handle to it is closed, this one included.
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition,
                                    sizeof disposition))
        return CheckedDeletion::failed;
    return CheckedDeletion::deleted;
}

}  // namespace platform
