// One entry of a folder listing, filled from a directory search.
#include "cleanup/FileInfo.h"

#include "cleanup/CleanupUtilities.h"
#include "platform/Text.h"

// The name is appended to folder directly, so folder must already end with its separator.
void CFileInfo::FillFromFindData(const platform::FindData& findData, const std::string& folder,
                                 std::uint32_t value) {
    path = folder + findData.name;
    attributes = findData.attributes;
    size = findData.size;
    FileTimeToTimeValue(findData.created, created);
    FileTimeToTimeValue(findData.accessed, accessed);
    FileTimeToTimeValue(findData.written, written);
    userValue = value;
}

// A failed search returns with every member unchanged. The folder keeps the last backslash, e.g.
// "C:\a\b.txt" gives "C:\a\"; with no backslash it is empty and path becomes the found name alone.
void CFileInfo::FillFromPath(const std::string& entryPath, std::uint32_t value) {
    platform::CDirectorySearch search;
    if (!search.Start(entryPath)) return;
    std::size_t lastSlash = platform::FindLastChar(entryPath, '\\');
    std::string folder =
        lastSlash == std::string::npos ? std::string() : entryPath.substr(0, lastSlash + 1);
    FillFromFindData(search.Current(), folder, value);
}
