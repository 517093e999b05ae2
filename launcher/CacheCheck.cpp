// The metadata check of a cache folder, one folder listing per package folder.
#include "launcher/CacheCheck.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "platform/DirectoryListing.h"
#include "platform/FileNameKey.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipFileHeader.h"

namespace {

// File times count in 100 ns; FAT keeps modification times in 2 s steps.
constexpr platform::FileTime kTimeTolerance = 2 * 10000000ULL;

// Names are matched as the file system matches them: on Windows "Ä.txt" and "ä.txt" are one
// file, whatever the listing spells.
std::string KeyOf(const std::string& name) { return platform::FileNameKey(name); }

// The items of each folder, listed when first asked for, sorted by their names' keys.
class FolderListings {
public:
    const platform::DirectoryItem* Find(const std::string& path) {
        const std::size_t cut = path.rfind('\\');
        if (cut == std::string::npos) return nullptr;
        const std::string folder = KeyOf(path.substr(0, cut));
        Listing* listing = nullptr;
        for (Listing& listed : listings)
            if (listed.folder == folder) listing = &listed;
        if (!listing) {
            listings.push_back({folder, {}});
            listing = &listings.back();
            if (platform::ListFolder(path.substr(0, cut), listing->items)) {
                for (platform::DirectoryItem& item : listing->items) item.name = KeyOf(item.name);
                std::sort(listing->items.begin(), listing->items.end(), ByName);
            } else {
                listing->items.clear();
            }
        }
        platform::DirectoryItem wanted;
        wanted.name = KeyOf(path.substr(cut + 1));
        const auto found =
            std::lower_bound(listing->items.begin(), listing->items.end(), wanted, ByName);
        return found != listing->items.end() && found->name == wanted.name ? &*found : nullptr;
    }

private:
    static bool ByName(const platform::DirectoryItem& left, const platform::DirectoryItem& right) {
        return left.name < right.name;
    }
    struct Listing {
        std::string folder;
        std::vector<platform::DirectoryItem> items;
    };
    // A package has few folders: a list searched in order costs less code than a map.
    std::deque<Listing> listings;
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

// Every entry's headers and target path (empty for a refused name), and which entries a later
// one lands on.
struct EntryTargets {
    std::vector<CZipFileHeader> headers;
    std::vector<std::string> targets;
    std::vector<bool> overwritten;
};

EntryTargets TargetsOf(const CZipArchive& archive, const std::string& folder) {
    const std::uint16_t count = archive.GetEntryCount();
    EntryTargets entries{std::vector<CZipFileHeader>(count), std::vector<std::string>(count),
                         std::vector<bool>(count, false)};
    // Of entries landing on one path only the last counts: the target paths sorted, last wins.
    std::vector<std::pair<std::string, std::uint16_t>> byPath;
    for (std::uint16_t index = 0; index < count; ++index) {
        archive.GetEntryInfo(entries.headers[index], index);
        const std::string name = entries.headers[index].GetEntryName();
        if (!archive.StaysInsideTarget(name, true)) continue;
        entries.targets[index] =
            platform::TrimTrailingSeparators(archive.BuildTargetPath(name, folder, true));
        byPath.emplace_back(KeyOf(entries.targets[index]), index);
    }
    std::sort(byPath.begin(), byPath.end());
    for (std::size_t i = 0; i + 1 < byPath.size(); ++i)
        if (byPath[i].first == byPath[i + 1].first) entries.overwritten[byPath[i].second] = true;
    return entries;
}

}  // namespace

std::vector<std::uint16_t> EntriesAsPlaced(const CZipArchive& archive, const std::string& folder) {
    const EntryTargets entries = TargetsOf(archive, folder);
    std::vector<std::uint16_t> placed;
    for (std::uint16_t index = 0; index < archive.GetEntryCount(); ++index)
        if (!entries.targets[index].empty() && !entries.overwritten[index]) placed.push_back(index);
    return placed;
}

std::vector<std::uint16_t> EntriesToRestore(const CZipArchive& archive, const std::string& folder) {
    const std::uint16_t count = archive.GetEntryCount();
    const EntryTargets entries = TargetsOf(archive, folder);
    const std::vector<CZipFileHeader>& headers = entries.headers;
    const std::vector<std::string>& targets = entries.targets;
    const std::vector<bool>& overwritten = entries.overwritten;
    std::vector<std::uint16_t> restore;
    FolderListings listings;
    for (std::uint16_t index = 0; index < count; ++index) {
        if (targets[index].empty()) {
            restore.push_back(index);  // refused: restoring it ends the run as refused
            continue;
        }
        if (overwritten[index]) continue;
        if (!HoldsAsExtracted(listings.Find(targets[index]), headers[index]))
            restore.push_back(index);
    }
    return restore;
}
