// Trailing separators and joining, the one rule every room uses.
#include "platform/PathText.h"

namespace platform {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// How much of the path's start trimming must leave: a drive's root separator (behind a "\\?\" or
// "\\.\" prefix too), else the first character, so that a path of separators stays a root.
std::size_t RootLength(const std::string& path) {
    if (path.empty()) return 0;
    std::size_t drive = 0;
    if (path.size() >= 4 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) &&
        (path[2] == '?' || path[2] == '.') && IsPathSeparator(path[3]))
        drive = 4;
    if (path.size() >= drive + 3 && IsAsciiLetter(path[drive]) && path[drive + 1] == ':' &&
        IsPathSeparator(path[drive + 2]))
        return drive + 3;
    return drive != 0 ? drive : 1;
}

}  // namespace

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string TrimTrailingSeparators(const std::string& path) {
    const std::size_t root = RootLength(path);
    std::size_t keep = path.size();
    while (keep > root && IsPathSeparator(path[keep - 1])) --keep;
    return path.substr(0, keep);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    std::string joined = TrimTrailingSeparators(folder);
    if (joined.empty() || !IsPathSeparator(joined.back())) joined += '\\';
    return joined + name;
}

}  // namespace platform
