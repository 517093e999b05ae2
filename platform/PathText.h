// Paths as text: separators at their end, and a folder joined with a name. Both separators count
// ("\" and "/"); paths are UTF-8, whose multibyte characters hold no ASCII byte.
#pragma once

#include <string>

namespace platform {

bool IsPathSeparator(char c);

// The path without its trailing separators, except the one that makes a root: "C:\", "C:/",
// "\\?\C:\", "\" and "/" keep it ("C:" names the drive's current folder, not its root).
std::string TrimTrailingSeparators(const std::string& path);

// The folder (its trailing separators trimmed as above), one separator unless it already ends
// with one (a root), and the name.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace platform
