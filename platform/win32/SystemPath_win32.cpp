// The long-path form for the wide Win32 file calls.
#include <windows.h>

#include "platform/win32/SystemPath.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

// CreateDirectoryW refuses paths from MAX_PATH - 12 characters on (room for an 8.3 name), the
// other calls from MAX_PATH; the lower bound serves both.
constexpr std::size_t kLongPathCharacters = MAX_PATH - 12;

const WideString kLongPrefix = L"\\\\?\\";
const WideString kLongUncPrefix = L"\\\\?\\UNC\\";
const WideString kDevicePrefix = L"\\\\.\\";

bool StartsWith(const WideString& text, const WideString& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsAbsolute(const WideString& path) {
    return StartsWith(path, L"\\\\") ||
           (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'));
}

}  // namespace

WideString FullSystemPath(const WideString& path) {
    WideString buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), nullptr);
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length + 1);  // the size needed, terminator included
    }
}

WideString SystemPath(const std::string& path) {
    WideString wide = Wide(path);
    if (StartsWith(wide, kLongPrefix) || StartsWith(wide, kDevicePrefix)) return wide;
    if (wide.size() < kLongPathCharacters && IsAbsolute(wide)) return wide;
    const WideString full = FullSystemPath(wide);
    // Short once absolute (or not resolvable): the system resolves it as it always has.
    if (full.size() < kLongPathCharacters) return wide;
    if (StartsWith(full, kLongPrefix) || StartsWith(full, kDevicePrefix)) return full;
    if (StartsWith(full, L"\\\\")) return kLongUncPrefix + full.substr(2);
    return kLongPrefix + full;
}

WideString WithoutLongPrefix(const WideString& path) {
    if (StartsWith(path, kLongUncPrefix)) return L"\\\\" + path.substr(kLongUncPrefix.size());
    if (StartsWith(path, kLongPrefix)) return path.substr(kLongPrefix.size());
    return path;
}

}  // namespace platform
