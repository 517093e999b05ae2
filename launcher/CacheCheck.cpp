// The metadata check of a cache folder, one folder listing per package folder.
#include "launcher/CacheCheck.h"

#include <map>

#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"
#include "zip/ZipArchive.h"
#include "zip/ZipFileHeader.h"

namespace {

// File times count in 100 ns; FAT keeps modification times in 2 s steps.
constexpr platform::FileTime kTimeTolerance = 2 * 10000000ULL;

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string WithoutTrailingSeparators(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// The items of each folder, listed when first asked for, by lower-case name.
class FolderListings {
public:
    const platform::DirectoryItem* Find(const std::string& path) {
        const std::size_t cut = path.rfind('\\');
        if (cut == std::string::npos) return nullptr;
        const std::string folder = LowerAscii(path.substr(0, cut));
        auto listed = listings.find(folder);
        if (listed == listings.end()) {
            std::vector<platform::DirectoryItem> items;
            std::map<std::string, platform::DirectoryItem> byName;
            if (platform::ListFolder(path.substr(0, cut), items))
                for (platform::DirectoryItem& item : items)
                    byName.emplace(LowerAscii(item.name), std::move(item));
            listed = listings.emplace(folder, std::move(byName)).first;
        }
        const auto found = listed->second.find(LowerAscii(path.substr(cut + 1)));
        return found == listed->second.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, std::map<std::string, platform::DirectoryItem>> listings;
};

bool HoldsAsExtracted(const platform::DirectoryItem* item, const CZipFileHeader& header) {
    if (!item || item->isLink) return false;
    if (header.IsFolder()) return item->type == platform::ItemType::folder;
    if (item->type != platform::ItemType::file || item->sizeBytes != header.uncompressedSize)
        return false;
    const std::int64_t seconds = header.GetModificationTime();
    if (seconds == -1) return true;
    const platform::FileTime expected = platform::FileTimeFromUnix(seconds);
    const platform::FileTime apart =
        item->modified > expected ? item->modified - expected : expected - item->modified;
    return apart < kTimeTolerance;
}

}  // namespace

std::vector<std::uint16_t> EntriesToRestore(const CZipArchive& archive, const std::string& folder) {
    const std::uint16_t count = archive.GetEntryCount();
    std::vector<CZipFileHeader> headers(count);
    std::vector<std::string> targets(count);
    std::map<std::string, std::uint16_t> lastOnPath;
    for (std::uint16_t index = 0; index < count; ++index) {
        archive.GetEntryInfo(headers[index], index);
        const std::string name = headers[index].GetEntryName();
        if (!archive.StaysInsideTarget(name, true)) continue;
        targets[index] = WithoutTrailingSeparators(archive.BuildTargetPath(name, folder, true));
        lastOnPath[LowerAscii(targets[index])] = index;
    }
    std::vector<std::uint16_t> restore;
    FolderListings listings;
    for (std::uint16_t index = 0; index < count; ++index) {
        if (targets[index].empty()) {
            restore.push_back(index);  // refused: restoring it ends the run as refused
            continue;
        }
        if (lastOnPath[LowerAscii(targets[index])] != index) continue;
        if (!HoldsAsExtracted(listings.Find(targets[index]), headers[index]))
            restore.push_back(index);
    }
    return restore;
}
