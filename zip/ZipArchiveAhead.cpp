// Which entries may be extracted ahead of the caller, and the engine that does it.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "zip/ZipArchive.h"

namespace {

// The relative target path as one key for every spelling the system takes for the same file;
// empty when the name could be another spelling of a name we cannot compare (non-ASCII case,
// short names, trailing dots and spaces, stream names, empty or "." components).
std::string SameFileKey(const std::string& relativePath) {
    std::string key;
    std::string component;
    const auto endComponent = [&component]() {
        return !component.empty() && component != "." && component.back() != '.' &&
               component.back() != ' ';
    };
    for (char c : relativePath) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || c == '~' || c == ':') return {};
        if (c == '/' || c == '\\') {
            if (!endComponent()) return {};
            key += component + '\\';
            component.clear();
            continue;
        }
        component += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (!endComponent()) return {};
    return key + component;
}

// Keys sorted through the C library's qsort, found by binary search: std::sort on strings would
// add kilobytes to the launcher, whose size we watch.
class SortedKeys {
public:
    void Add(const std::string& key) { keys.push_back(key); }
    void Sort() {
        order.clear();
        for (const std::string& key : keys) order.push_back(&key);
        // qsort takes no null array, which an empty vector may give.
        if (!order.empty()) std::qsort(order.data(), order.size(), sizeof(order[0]), &Compare);
    }
    // How many of the keys equal key.
    std::size_t Count(const std::string& key) const {
        const auto first = std::lower_bound(order.begin(), order.end(), key, &Less);
        std::size_t count = 0;
        for (auto at = first; at != order.end() && **at == key; ++at) ++count;
        return count;
    }

private:
    static int Compare(const void* a, const void* b) {
        return (*static_cast<const std::string* const*>(a))
            ->compare(**static_cast<const std::string* const*>(b));
    }
    static bool Less(const std::string* a, const std::string& b) { return *a < b; }

    std::vector<std::string> keys;
    std::vector<const std::string*> order;
};

}  // namespace

CZipExtractAhead::Plan CZipArchive::MakeExtractAheadPlan(const std::string& absoluteFolder,
                                                         std::uint32_t blockBytes,
                                                         bool checkOnly) const {
    CZipExtractAhead::Plan plan;
    plan.archivePath = archiveFullPath;
    plan.targetFolder = absoluteFolder;
    plan.password.assign(password.GetBuffer() ? password.GetBuffer() : "", password.GetSize());
    plan.blockBytes = blockBytes;
    plan.checkOnly = checkOnly;
    const std::uint16_t count = GetEntryCount();
    plan.mayTake.resize(count);
    plan.sizes.resize(count);
    if (!checkOnly) plan.targets.resize(count);

    // An entry is taken ahead only when no other entry writes its path, a folder at its path,
    // or a file where a folder on its way lies: then the order of writing cannot matter.
    std::vector<std::string> keys(count);
    SortedKeys fileKeys;
    SortedKeys folderKeys;
    bool anyUnknown = false;
    for (std::uint16_t i = 0; i < count; ++i) {
        const CZipFileHeader& header = centralDir.GetHeader(i);
        const std::string name = header.GetEntryName();
        if (!StaysInsideTarget(name)) continue;  // never written by anyone
        keys[i] = SameFileKey(EntryRelativePath(name, true, {}));
        if (keys[i].empty()) {
            anyUnknown = true;
            continue;
        }
        (header.IsFolder() ? folderKeys : fileKeys).Add(keys[i]);
        for (std::size_t at = keys[i].find('\\'); at != std::string::npos;
             at = keys[i].find('\\', at + 1))
            folderKeys.Add(keys[i].substr(0, at));
    }
    // A name that cannot be compared could be any other: then nothing is written ahead. Only
    // checking writes nothing, so any entry may be checked ahead.
    if (anyUnknown && !checkOnly) return plan;
    fileKeys.Sort();
    folderKeys.Sort();
    for (std::uint16_t i = 0; i < count; ++i) {
        const CZipFileHeader& header = centralDir.GetHeader(i);
        if (header.IsFolder() || !StaysInsideTarget(header.GetEntryName())) continue;
        // Without a password an encrypted entry fails anyway; the caller meets that itself.
        if (header.IsEncrypted() && plan.password.empty()) continue;
        if (!checkOnly) {
            if (fileKeys.Count(keys[i]) != 1 || folderKeys.Count(keys[i]) != 0) continue;
            bool fileOnTheWay = false;
            for (std::size_t at = keys[i].find('\\'); at != std::string::npos && !fileOnTheWay;
                 at = keys[i].find('\\', at + 1))
                fileOnTheWay = fileKeys.Count(keys[i].substr(0, at)) != 0;
            if (fileOnTheWay) continue;
            plan.targets[i] = BuildTargetPath(header.GetEntryName(), absoluteFolder, true);
        }
        plan.mayTake[i] = 1;
        plan.sizes[i] = header.uncompressedSize;
    }
    return plan;
}

CZipExtractAhead* CZipArchive::ExtractAheadFor(std::uint16_t index, const std::string& targetFolder,
                                               std::uint32_t blockBytes, bool checkOnly) {
    if (inputFedByOwner || GetEntryCount() < 2) return nullptr;
    const std::string currentPassword(password.GetBuffer() ? password.GetBuffer() : "",
                                      password.GetSize());
    // The folder as the name means it now: the workers write there whatever the current folder
    // later is, and a name that means another folder after a change gets an engine of its own.
    const std::string absoluteFolder =
        checkOnly ? std::string() : platform::FullPath(targetFolder.empty() ? "." : targetFolder);
    if (extractAhead &&
        extractAhead->Serves(absoluteFolder, currentPassword, blockBytes, checkOnly))
        return &*extractAhead;
    // Another folder, password, block size or kind of work: what was done ahead for the old
    // ones is dropped.
    extractAhead.reset();
    extractAhead.emplace(MakeExtractAheadPlan(absoluteFolder, blockBytes, checkOnly), index);
    return &*extractAhead;
}
void CZipArchive::CutToReported(const std::string& targetPath, const CZipFileHeader& entry,
                                std::uint32_t reportedBytes) const {
    platform::WriteAttributes(targetPath, platform::kAttributeNormal);
    try {
        CFile file(targetPath, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate |
                                   CFile::shareDenyWrite);
        file.SetLength(reportedBytes);
        file.Close();
    } catch (const CFileException&) {
        // The stop is reported either way; a longer file is removed by the clean-up all the same.
    }
    SetTimeAndAttributes(targetPath, entry);
}
