// UTF-8 <-> UTF-16LE bytes over the platform's one codec; strict on the UTF-8 side because it
// comes from the command line.
#include "tools/common/Utf16Text.h"

#include "platform/Unicode.h"
#include "tools/common/LittleEndian.h"
#include "tools/common/ToolException.h"

namespace sfxpack {

std::string Utf8ToUtf16Le(const std::string& text, const std::string& what) {
    if (!platform::IsValidUtf8(text)) throw CToolException(what + " is not valid UTF-8 text");
    std::string out;
    for (char16_t unit : platform::Utf8ToUtf16(text)) Append16(out, unit);
    return out;
}

std::string Utf16LeToUtf8(const std::string& utf16le) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < utf16le.size(); i += 2) units += Get16(utf16le, i);
    return platform::Utf16ToUtf8(units);
}

}  // namespace sfxpack
