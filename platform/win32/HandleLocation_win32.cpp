// An opened item's volume and path on it: FileNameInfo, which also answers for paths longer than
// MAX_PATH (where Wine's GetFinalPathNameByHandleW gives up).
#include "platform/win32/HandleLocation.h"

#include <vector>

namespace platform {

HandleLocation HandleLocation::Below(const std::string& relative) const {
    HandleLocation below = *this;
    if (below.path.empty() || below.path.back() != L'\\') below.path += L'\\';
    below.path += Wide(relative);
    return below;
}

bool HandleLocation::operator==(const HandleLocation& other) const {
    return known && other.known && volumeSerial == other.volumeSerial &&
           CompareStringOrdinal(path.c_str(), static_cast<int>(path.size()), other.path.c_str(),
                                static_cast<int>(other.path.size()), TRUE) == CSTR_EQUAL;
}

HandleLocation LocationOf(HANDLE handle) {
    HandleLocation location;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) return location;
    // A path holds at most 32,767 characters.
    std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
    if (!GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(),
                                      static_cast<DWORD>(buffer.size())))
        return location;
    const auto* name = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
    location.path.assign(name->FileName, name->FileNameLength / sizeof(wchar_t));
    location.volumeSerial = information.dwVolumeSerialNumber;
    location.known = true;
    return location;
}

}  // namespace platform
