// .ico files (a 6-byte header, 16-byte entries pointing at the images) and the resource form of
// the same: one RT_ICON per image and an RT_GROUP_ICON whose 14-byte entries name them by number.
#include "tools/pe/IconResources.h"

#include <set>

#include "tools/common/ByteView.h"
#include "tools/common/LittleEndian.h"
#include "tools/common/ToolException.h"

namespace sfxpack {

namespace {

constexpr std::uint32_t kDirectoryHeaderBytes = 6;
constexpr std::uint32_t kFileEntryBytes = 16;
constexpr std::uint32_t kGroupEntryBytes = 14;
constexpr std::uint16_t kIconType = 1;  // 2 would be a cursor
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr std::uint32_t kBitmapInfoHeaderBytes = 40;

// An .ico image holds a DIB without a file header, so a DIB's first dword is its BITMAPINFOHEADER
// size, 40; a PNG starts with its 8-byte signature instead.
bool LooksLikeImage(const std::string& data) {
    // The explicit length compares the eight signature bytes alone, not the array's terminating
    // null; data shorter than 8 bytes simply fails to match.
    if (data.compare(0, 8, kPngSignature, 8) == 0) return true;
    ByteView view(data, "icon image");
    return view.Holds(0, 4) && view.U32(0) == kBitmapInfoHeaderBytes;
}

}  // namespace

// The directory is checked whole first, then each entry's image is sliced out and tested, so one
// bad entry refuses the whole file.
std::vector<IconImage> ParseIcoFile(const std::string& bytes, const std::string& path) {
    const auto refuse = [&](const std::string& why) {
        return CToolException("--icon " + path + " is not an .ico file: " + why);
    };
    ByteView view(bytes, path);
    // The reserved word must be 0 and the type 1, which refuses cursor files (type 2).
    if (!view.Holds(0, kDirectoryHeaderBytes) || view.U16(0) != 0 || view.U16(2) != kIconType)
        throw refuse("it does not start with an icon directory");
    const std::uint16_t count = view.U16(4);
    if (count == 0) throw refuse("it holds no image");
    // Checking all entries before the loop lets it read them without checks of its own; three
    // images need 48 bytes after the 6-byte header.
    if (!view.Holds(kDirectoryHeaderBytes, std::uint64_t{count} * kFileEntryBytes))
        throw refuse("its directory is cut short");
    std::vector<IconImage> images;
    for (std::uint16_t i = 0; i < count; ++i) {
        // Entry i starts at 6 + 16i, so the second entry is at 22. Byte 3 is reserved and skipped,
        // and size and offset sit at 8 and 12.
        const std::uint32_t at = kDirectoryHeaderBytes + i * kFileEntryBytes;
        IconImage image;
        image.width = view.U8(at);
        image.height = view.U8(at + 1);
        image.colorCount = view.U8(at + 2);
        image.planes = view.U16(at + 4);
        image.bitCount = view.U16(at + 6);
        const std::uint32_t size = view.U32(at + 8), offset = view.U32(at + 12);
        // A zero size is refused as well as a range that runs past the end of the file.
        if (size == 0 || !view.Holds(offset, size))
            throw refuse("image " + std::to_string(i + 1) + " lies outside the file");
        image.data = view.Slice(offset, size);
        if (!LooksLikeImage(image.data))
            throw refuse("image " + std::to_string(i + 1) + " is neither a bitmap nor a PNG");
        images.push_back(std::move(image));
    }
    return images;
}

void ReplaceIconGroup(ResourceTable& table, std::uint16_t groupId,
                      const std::vector<IconImage>& images) {
    // Language 0 is used when there is no old group to inherit one from.
    std::uint16_t language = 0;
    if (const Resource* group = table.Find(resource_type::kGroupIcon, groupId)) {
        language = group->language;
        // A copy: removing the images moves the table's entries, the group among them.
        const std::string groupData = group->data;
        ByteView view(groupData, "the icon group");
        // A group too short to hold its count is treated as naming no images, so only the group
        // itself is removed.
        const std::uint16_t count = view.Holds(4, 2) ? view.U16(4) : 0;
        for (std::uint16_t i = 0; i < count; ++i) {
            // The id is the last field of each 14-byte group entry, at offset 12. The first
            // entry's id is at 18, the second's at 32.
            const std::uint32_t idAt = kDirectoryHeaderBytes + i * kGroupEntryBytes + 12;
            // Ids lying outside the group's data are skipped rather than refused.
            if (view.Holds(idAt, 2)) table.Remove(resource_type::kIcon, view.U16(idAt));
        }
        table.Remove(resource_type::kGroupIcon, groupId);
    }
    // Numbers are collected after the removal, across every language and group, so the old group's
    // numbers become free again and other groups' icons keep theirs.
    std::set<std::uint16_t> taken;
    for (const Resource& resource : table.Entries())
        if (resource.type == ResourceId::Number(resource_type::kIcon) && !resource.name.named)
            taken.insert(resource.name.number);

    std::string group;
    // The group header has the same layout as an .ico header: reserved 0, type 1, then the image
    // count.
    Append16(group, 0);
    Append16(group, kIconType);
    Append16(group, static_cast<std::uint16_t>(images.size()));
    // Free numbers are taken in ascending order; with 1, 2 and 4 taken, three images get 3, 5 and
    // 6.
    std::uint16_t nextId = 1;
    for (const IconImage& image : images) {
        while (taken.count(nextId)) ++nextId;
        Resource icon;
        icon.type = ResourceId::Number(resource_type::kIcon);
        icon.name = ResourceId::Number(nextId);
        icon.language = language;
        icon.data = image.data;
        table.Put(std::move(icon));
        // A group entry repeats the first 12 bytes of an .ico entry, with the reserved byte
        // written as 0, but ends in a 2-byte icon number instead of a 4-byte file offset.
        group += static_cast<char>(image.width);
        group += static_cast<char>(image.height);
        group += static_cast<char>(image.colorCount);
        group += '\0';
        Append16(group, image.planes);
        Append16(group, image.bitCount);
        Append32(group, static_cast<std::uint32_t>(image.data.size()));
        Append16(group, nextId);
        taken.insert(nextId);
    }
    Resource groupResource;
    groupResource.type = ResourceId::Number(resource_type::kGroupIcon);
    groupResource.name = ResourceId::Number(groupId);
    groupResource.language = language;
    groupResource.data = group;
    // Put replaces any resource with the same type, name and language; the old group is already
    // gone when there was one.
    table.Put(std::move(groupResource));
}

std::vector<std::string> IconGroupSizes(const ResourceTable& table, std::uint16_t groupId) {
    std::vector<std::string> sizes;
    const Resource* group = table.Find(resource_type::kGroupIcon, groupId);
    if (group == nullptr) return sizes;
    ByteView view(group->data, "the icon group");
    const std::uint16_t count = view.U16(4);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint32_t at = kDirectoryHeaderBytes + i * kGroupEntryBytes;
        const unsigned width = view.U8(at), height = view.U8(at + 1);
        // A width or height byte of 0 stands for 256, so an entry of 0 by 0 reads "256x256".
        sizes.push_back(std::to_string(width ? width : 256) + "x" +
                        std::to_string(height ? height : 256));
    }
    return sizes;
}

}  // namespace sfxpack
