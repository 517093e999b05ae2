// Files and folders over the wide Win32 API; long paths in the long form (SystemPath).
#include <windows.h>
#include <shellapi.h>

#include <io.h>
#include <time.h>

#include <vector>

#include "platform/FileSystem.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WideText.h"

namespace platform {

std::uint32_t ReadAttributes(const std::string& path) {
    return GetFileAttributesW(SystemPath(path).c_str());
}

bool WriteAttributes(const std::string& path, std::uint32_t attributes) {
    return SetFileAttributesW(SystemPath(path).c_str(), attributes) != 0;
}

bool MakeFolder(const std::string& path) {
    return CreateDirectoryW(SystemPath(path).c_str(), nullptr) != 0;
}
bool RemoveFolder(const std::string& path) {
    return RemoveDirectoryW(SystemPath(path).c_str()) != 0;
}
bool RemoveFile(const std::string& path) { return DeleteFileW(SystemPath(path).c_str()) != 0; }

int RecycleFile(const std::string& path) {
    // The shell library is large and only this call needs it: it is loaded here, from the system
    // folder, so that programs that never recycle (the launcher) do not load it at start.
    const ModuleHandle shell(LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!shell) return static_cast<int>(GetLastError());
    using FileOperation = int(WINAPI*)(LPSHFILEOPSTRUCTW);
    // Through void(*)(): the one function pointer type GCC lets any other be cast from.
    const auto fileOperation = reinterpret_cast<FileOperation>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell.get(), "SHFileOperationW")));
    if (fileOperation == nullptr) return static_cast<int>(GetLastError());
    // The source list ends with two zero characters; sized for the path, so no path is cut. The
    // shell takes no long-form prefix: the path goes as it is.
    const WideString wide = Wide(path);
    std::vector<wchar_t> list(wide.size() + 2, L'\0');
    wide.copy(list.data(), wide.size());
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = list.data();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION;
    return fileOperation(&operation);
}

bool PathExists(const std::string& path) { return _waccess(SystemPath(path).c_str(), 0) == 0; }

bool NameIsTaken(const std::string& path) {
    if (GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_DELETE_PENDING ||
           error == ERROR_SHARING_VIOLATION;
}

FileTime FileTimeFromUnix(std::int64_t seconds) {
    return static_cast<FileTime>((seconds + 11644473600LL) * 10000000LL);
}

bool SetFileTimes(const std::string& path, std::int64_t modified, std::int64_t accessed) {
    const KernelHandle file(CreateFileW(SystemPath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                        nullptr));
    if (!file) return false;
    auto toFileTime = [](std::int64_t seconds) {
        FileTime value = FileTimeFromUnix(seconds);
        FILETIME ft;
        ft.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
        ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
        return ft;
    };
    FILETIME written = toFileTime(modified);
    FILETIME access = toFileTime(accessed);
    return SetFileTime(file.get(), nullptr, &access, &written) != 0;
}

bool GetCurrentFolder(std::string& folder) {
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return false;
    WideString buffer(length, L'\0');
    DWORD written = GetCurrentDirectoryW(length, buffer.data());
    if (written == 0 || written >= length) return false;
    buffer.resize(written);
    folder = Narrow(buffer);
    return true;
}

std::string FullPath(const std::string& path) {
    WideString full = FullSystemPath(Wide(path));
    return full.empty() ? std::string() : Narrow(full);
}

bool SetCurrentFolder(const std::string& folder) {
    return SetCurrentDirectoryW(Wide(folder).c_str()) != 0;
}

std::string TempFolder() {
    WideString buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return Narrow(buffer);
        }
        buffer.resize(length + 1);
    }
}

std::string ModulePath() {
    WideString buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A full buffer means the path was cut: grow and ask again.
        if (length < buffer.size()) {
            buffer.resize(length);
            return Narrow(WithoutLongPrefix(buffer));
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

bool FileTimeToLocalCalendar(FileTime fileTime, CalendarTime& out) {
    FILETIME utc;
    utc.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFFu);
    utc.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    FILETIME local;
    SYSTEMTIME fields;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &fields))
        return false;
    out = {fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute, fields.wSecond};
    return true;
}

std::int64_t MakeLocalTime(std::tm& fields) { return _mktime64(&fields); }

}  // namespace platform
