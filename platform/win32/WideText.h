// UTF-8 inside, UTF-16 for the wide Win32 calls: the conversions every Win32 file of the layer
// uses.
#pragma once

#include <memory>
#include <string>

#include "platform/Unicode.h"

namespace platform {

// std::wstring would link the runtime's whole explicit instantiation of it (24 KB) into the
// launcher, whose size is bounded; a string type of our own instantiates only what is used.
template <typename T>
struct WideAllocator : std::allocator<T> {
    WideAllocator() noexcept = default;
    template <typename U>
    WideAllocator(const WideAllocator<U>&) noexcept {}
    template <typename U>
    struct rebind {
        using other = WideAllocator<U>;
    };
};
using WideString = std::basic_string<wchar_t, std::char_traits<wchar_t>, WideAllocator<wchar_t>>;

inline WideString Wide(const std::string& utf8) {
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    return WideString(utf16.begin(), utf16.end());
}

inline std::string Narrow(const wchar_t* utf16, std::size_t length) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wchar_t holds UTF-16");
    return Utf16ToUtf8(reinterpret_cast<const char16_t*>(utf16), length);
}
inline std::string Narrow(const WideString& utf16) { return Narrow(utf16.data(), utf16.size()); }
inline std::string Narrow(const wchar_t* terminated) {
    return Narrow(terminated, std::char_traits<wchar_t>::length(terminated));
}

}  // namespace platform
