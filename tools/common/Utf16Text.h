// Conversions between the tool's UTF-8 strings and the UTF-16LE text that Windows resources hold.
#pragma once

#include <string>

namespace sfxpack {

// UTF-8 to UTF-16LE bytes (no terminator); throws CToolException naming `what` when the text is
// not valid UTF-8.
std::string Utf8ToUtf16Le(const std::string& text, const std::string& what);
// UTF-16LE bytes to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(const std::string& utf16le);

}  // namespace sfxpack
