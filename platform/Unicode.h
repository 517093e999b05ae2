// Conversions at the edge of the product: text inside is UTF-8; the Windows calls take UTF-16;
// stored data written in the ANSI or OEM code page is converted once, when it is read.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Malformed input never stops a conversion: every maximal piece of a UTF-8 sequence that cannot
// be completed (a stray continuation byte, a cut-off sequence, an overlong form, an encoded
// surrogate, a value beyond U+10FFFF) and every unpaired UTF-16 surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& utf8);
std::string Utf16ToUtf8(const char16_t* utf16, std::size_t length);
inline std::string Utf16ToUtf8(const std::u16string& utf16) {
    return Utf16ToUtf8(utf16.data(), utf16.size());
}
bool IsValidUtf8(const std::string& text);

// Bytes in the system's ANSI or OEM code page, as UTF-8 (Windows). POSIX has no such code pages
// and its names are UTF-8 already: valid UTF-8 is kept byte for byte, anything else is read as
// Latin-1, so the result is always UTF-8 and no byte is lost.
std::string AnsiToUtf8(const std::string& bytes);
std::string OemToUtf8(const std::string& bytes);

}  // namespace platform
