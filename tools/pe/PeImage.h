// A Windows PE image held in memory: its section table, its resources, and the rebuild of its
// resource section as the image's last section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pe/ResourceTable.h"

namespace sfxpack {

class PeImage {
public:
    // Checks the headers and the section table; throws CToolException naming `what` when the
    // bytes are not a PE image sfxpack can rewrite.
    PeImage(std::string bytes, std::string what);

    const std::string& Bytes() const { return image; }
    bool HasResources() const { return ResourceSectionIndex() >= 0; }
    ResourceTable ReadResources() const;
    // Lays the table out as a new resource section at the end of the image. Only the base
    // relocations may follow the old resource section; they move in front of it unchanged (the
    // image refers to them through their data directory entry alone). Section and image sizes,
    // the data directory entries and the checksum are updated; every other byte stays.
    void ReplaceResources(const ResourceTable& table);

private:
    struct Section {
        std::string header;  // its section table entry, as stored
        std::uint32_t virtualSize = 0, rva = 0, rawSize = 0, rawOffset = 0;
    };
    std::size_t DirectoryEntryOffset(std::uint32_t index) const;
    std::uint32_t DirectoryRva(std::uint32_t index) const;
    int ResourceSectionIndex() const;
    std::string DataAt(std::uint32_t rva, std::uint32_t size) const;
    void Fail(const std::string& why) const;

    std::string image;
    std::string what;
    std::uint32_t optionalHeaderOffset = 0;
    std::uint32_t directoriesOffset = 0;
    std::uint32_t directoryCount = 0;
    std::uint32_t sectionTableOffset = 0;
    std::uint32_t sectionAlignment = 0;
    std::uint32_t fileAlignment = 0;
    std::vector<Section> sections;
};

// The PE checksum of an image: the 16-bit one's complement sum of its words, the checksum field
// itself counted as zero, plus the image's length.
std::uint32_t PeChecksum(const std::string& image, std::size_t checksumFieldOffset);

}  // namespace sfxpack
