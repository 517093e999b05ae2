// One entry of a folder listing: full path, attribute bits, size and three time stamps.
#pragma once

#include <cstdint>
#include <string>

#include "platform/DirectorySearch.h"

class CFileInfo {
public:
    // Fills every field a search result gives; folder ends in a backslash.
    void FillFromFindData(const platform::FindData& findData, const std::string& folder,
                          std::uint32_t userValue);
    // Searches for the path itself; leaves the record as it was when nothing is found.
    void FillFromPath(const std::string& path, std::uint32_t userValue);

    bool IsFolder() const { return (attributes & platform::kAttributeDirectory) != 0; }

    std::uint32_t userValue = 0;
    std::string path;
    // All bits set until filled, the folder bit included.
    std::uint32_t attributes = platform::kInvalidAttributes;
    std::uint64_t size = 0;
    std::int64_t created = 0;  // seconds since 1970, UTC
    std::int64_t accessed = 0;
    std::int64_t written = 0;
};
