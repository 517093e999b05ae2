// Code page bytes to UTF-8 through the system's own tables for its ANSI and OEM code pages.
#include <windows.h>

#include "platform/Unicode.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

std::string CodePageToUtf8(UINT codePage, const std::string& bytes) {
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int wideLength = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    if (wideLength <= 0) return {};
    WideString wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), wideLength);
    return Narrow(wide);
}

}  // namespace

std::string AnsiToUtf8(const std::string& bytes) { return CodePageToUtf8(CP_ACP, bytes); }
std::string OemToUtf8(const std::string& bytes) { return CodePageToUtf8(CP_OEMCP, bytes); }

}  // namespace platform
