// Code page bytes on POSIX: names are UTF-8 bytes already; anything else is read as Latin-1.
#include "platform/Unicode.h"

namespace platform {

namespace {

std::string LatinOneUnlessUtf8(const std::string& bytes) {
    if (IsValidUtf8(bytes)) return bytes;
    std::u16string wide(bytes.begin(), bytes.end());
    for (std::size_t i = 0; i < bytes.size(); ++i) wide[i] = static_cast<unsigned char>(bytes[i]);
    return Utf16ToUtf8(wide);
}

}  // namespace

std::string AnsiToUtf8(const std::string& bytes) { return LatinOneUnlessUtf8(bytes); }
std::string OemToUtf8(const std::string& bytes) { return LatinOneUnlessUtf8(bytes); }

}  // namespace platform
