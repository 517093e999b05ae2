// Paths as the wide Win32 file calls take them: UTF-16, and in the long form where they are long.
#pragma once

#include <string>

#include "platform/win32/WideText.h"

namespace platform {

// The path in UTF-16. One that is (or, made absolute, becomes) too long for the system's classic
// limit is made absolute and backslashed first and then given the "\\?\" or "\\?\UNC\" prefix,
// since the prefix turns that normalisation off; shorter paths pass unchanged.
WideString SystemPath(const std::string& path);

// GetFullPathNameW with a buffer that grows until the path fits; empty on failure.
WideString FullSystemPath(const WideString& path);

// The path without a long-form prefix ("\\?\C:\x" -> "C:\x", "\\?\UNC\s\x" -> "\\s\x").
WideString WithoutLongPrefix(const WideString& path);

}  // namespace platform
