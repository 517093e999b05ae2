// Shortening a long path for a narrow text control.
#include "cleanup/CleanupUtilities.h"
#include "platform/Text.h"

namespace {

// Five characters that stand for the removed folders; the length check below counts on these five.
const char kGap[] = "\\...\\";

}  // namespace

std::string ShortenPath(const std::string& path, std::size_t maxLength) {
    if (path.size() <= maxLength) return path;

    std::string root;
    std::string rest;
    // A network path: root becomes the two backslashes and server name, rest everything after the
    // server's backslash; with no backslash after the server the path comes back whole.
    if (path.compare(0, 2, "\\\\") == 0) {
        std::string afterSlashes = path.substr(2);
        std::size_t serverEnd = platform::FindChar(afterSlashes, '\\');
        if (serverEnd == std::string::npos) return path;
        root = "\\\\" + afterSlashes.substr(0, serverEnd);
        rest = afterSlashes.substr(serverEnd + 1);
    } else {
        // A drive such as "D:", then the backslash after it, which the joins below put back.
        root = path.substr(0, 2);
        rest = path.size() > 3 ? path.substr(3) : std::string();
    }

    // Without a backslash in rest there are no folders to drop, so the path is returned unchanged.
    std::size_t nameStart = platform::FindLastChar(rest, '\\');
    if (nameStart == std::string::npos) return path;
    const std::string name = rest.substr(nameStart + 1);
    std::string middle = rest.substr(0, nameStart);
    const std::string rootAndName = root + kGap + name;

    // When root, gap and name already reach the limit, that shortest form is returned even if it
    // is still longer than maxLength.
    if (name.size() + root.size() + 5 >= maxLength) return rootAndName;
    // Drops trailing folders one at a time, keeping the leading ones: "C:\a\b\c\file.txt" at width
    // 16 tries "C:\a\b\...\file.txt" (19) and "C:\a\...\file.txt" (17), then falls back to
    // "C:\...\file.txt".
    for (;;) {
        std::size_t cut = platform::FindLastChar(middle, '\\');
        if (cut == std::string::npos) break;
        middle.resize(cut);
        std::string candidate = root + "\\" + middle + kGap + name;
        if (candidate.size() <= maxLength) return candidate;
    }
    // Reached when middle holds a single folder; when it never held a backslash this is its only
    // try.
    std::string candidate = root + "\\" + middle + kGap + name;
    return candidate.size() <= maxLength ? candidate : rootAndName;
}
