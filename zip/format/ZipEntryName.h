// How an entry's stored name becomes the UTF-8 name that target paths, guards and listings use.
#pragma once

#include <cstdint>
#include <string>

#include "zip/format/ZipFormat.h"

namespace zipname {

// General purpose bit 11: the name and comment are UTF-8.
constexpr std::uint16_t kFlagUtf8Name = zipformat::kFlagUtf8Names;
// The "version made by" system of MS-DOS and Windows archivers, whose names are in the OEM code
// page.
constexpr int kSystemMsDos = 0;

// The name in UTF-8 with "\" separators. With bit 11 the bytes are UTF-8 already (malformed
// sequences become U+FFFD, so no overlong form can spell a separator or a dot); otherwise a name
// made by system 0 is read in the OEM code page and any other system's in the ANSI code page.
std::string DecodeEntryName(const std::string& stored, std::uint16_t flags, int system);

}  // namespace zipname
