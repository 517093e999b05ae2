// Decoding stored entry names to UTF-8.
#include "zip/format/ZipEntryName.h"

#include <algorithm>

#include "platform/Unicode.h"

namespace zipname {

std::string DecodeEntryName(const std::string& stored, std::uint16_t flags, int system) {
    std::string name;
    if (flags & kFlagUtf8Name)
        name = platform::Utf16ToUtf8(platform::Utf8ToUtf16(stored));
    else if (system == kSystemMsDos)
        name = platform::OemToUtf8(stored);
    else
        name = platform::AnsiToUtf8(stored);
    // Separators are replaced after decoding: a double-byte character's trail byte may be 0x5C.
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

}  // namespace zipname
