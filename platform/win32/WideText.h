// UTF-8 inside, UTF-16 for the wide Win32 calls: the conversions every Win32 file of the layer uses.
#pragma once

#include <string>

#include "platform/Unicode.h"

namespace platform {

inline std::wstring Wide(const std::string& utf8) {
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    return std::wstring(utf16.begin(), utf16.end());
}

inline std::string Narrow(const wchar_t* utf16, std::size_t length) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wchar_t holds UTF-16");
    return Utf16ToUtf8(reinterpret_cast<const char16_t*>(utf16), length);
}
inline std::string Narrow(const std::wstring& utf16) { return Narrow(utf16.data(), utf16.size()); }
inline std::string Narrow(const wchar_t* terminated) {
    return Narrow(terminated, std::char_traits<wchar_t>::length(terminated));
}

}  // namespace platform
