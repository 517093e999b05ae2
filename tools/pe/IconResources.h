// Icon groups: reading an .ico file and putting its images into a resource table as one group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pe/ResourceTable.h"

namespace sfxpack {

struct IconImage {
    std::uint8_t width = 0, height = 0;  // 0 stands for 256
    std::uint8_t colorCount = 0;
    std::uint16_t planes = 0, bitCount = 0;
    std::string data;  // a DIB without its file header, or a whole PNG file
};

// Reads an .ico file's images; throws CToolException naming `path` when it is not one.
std::vector<IconImage> ParseIcoFile(const std::string& bytes, const std::string& path);

// Replaces icon group `groupId` and its images with `images`: the group keeps its language, the
// images take numbers no other icon uses.
void ReplaceIconGroup(ResourceTable& table, std::uint16_t groupId,
                      const std::vector<IconImage>& images);

// "WxH" of every image of the group, in its order; empty when there is no such group.
std::vector<std::string> IconGroupSizes(const ResourceTable& table, std::uint16_t groupId);

}  // namespace sfxpack
