// The extraction cache's folders and locks: choosing, filling, placing and sweeping.
#include "launcher/ExtractionCache.h"

#include <chrono>
#include <thread>

#include "launcher/ExtractionFolder.h"
#include "launcher/FolderTrust.h"
#include "launcher/RunFailure.h"
#include "platform/DirectorySearch.h"
#include "platform/FileMove.h"
#include "platform/FileSystem.h"
#include "platform/FolderMove.h"
#include "platform/FolderSecurity.h"
#include "platform/Random.h"
#include "platform/SystemError.h"
#include "platform/Text.h"
#include "zip/archive/ZipArchive.h"

namespace {

constexpr char kContainerName[] = "vq_cache";
constexpr char kUseLockSuffix[] = ".use";
constexpr char kFillLockSuffix[] = ".fill";
constexpr char kFillSuffix[] = ".tmp";
constexpr char kTrashSuffix[] = ".del";
// Names tried for a container or a version folder before giving up: the first, then ~1 to ~9.
constexpr int kNameVariants = 10;
constexpr std::chrono::milliseconds kLockRetryPause{50};
// A virus scanner may hold a file just written for a moment: the move of the filled folder is
// tried for about a second, as the clean-up's deletion is.
constexpr int kPlaceAttempts = 20;
constexpr std::uint32_t kErrorAccessDenied = 5;  // ERROR_ACCESS_DENIED: nothing trusted left

std::string Variant(const std::string& name, int number) {
    return number == 0 ? name : name + "~" + std::to_string(number);
}

std::string RandomSuffix() {
    unsigned char bytes[8] = {};
    platform::FillSecureRandom(bytes, sizeof bytes);
    return platform::HexDigits(bytes, sizeof bytes);
}

bool IsPlainFolder(const platform::FindData& entry) {
    return (entry.attributes & platform::kAttributeDirectory) != 0 &&
           (entry.attributes & platform::kAttributeReparsePoint) == 0;
}

// The version name a sibling's or lock's name starts with ("<tag>_<32 hex>[~N]"), or empty.
std::string VersionPart(const std::string& itemName, const std::string& packageTag) {
    const std::size_t dot = itemName.find('.');
    const std::string version = dot == std::string::npos ? itemName : itemName.substr(0, dot);
    std::string contentTag;
    return ParseVersionFolderName(version, packageTag, contentTag) ? version : std::string();
}

}  // namespace

std::string OpenCacheContainer(const std::string& base, std::uint32_t& error) {
    error = 0;
    for (int number = 0; number < kNameVariants; ++number) {
        const std::string container = base + "\\" + Variant(kContainerName, number);
        const bool made = platform::MakePrivateFolder(container);
        const std::uint32_t makeError = platform::LastSystemError();
        if (!made && !platform::PathExists(container)) {
            error = makeError != 0 ? makeError : static_cast<std::uint32_t>(kExitPathNotFound);
            return std::string();
        }
        switch (JudgeFolder(container)) {
            case FolderJudgement::trusted:
                return container;
            case FolderJudgement::untrusted:
                continue;  // planted, or others may change it: never used, the next name is
            case FolderJudgement::cannotJudge:
                // Nothing kept there could be told from what others planted: no cache at all.
                if (made) platform::RemoveFolder(container);
                error = kErrorAccessDenied;
                return std::string();
        }
    }
    error = kErrorAccessDenied;
    return std::string();
}

CExtractionCache::CExtractionCache(std::string container_, CacheName name_,
                                   std::function<bool()> waitStep_, CacheWaitLimits waitLimits_)
    : container(std::move(container_)),
      name(std::move(name_)),
      waitStep(std::move(waitStep_)),
      waitLimits(waitLimits_),
      moveFolder(platform::MoveFolderNoReplace) {}

std::string CExtractionCache::PathOf(const std::string& itemName) const {
    return container + "\\" + itemName;
}

std::uint32_t CExtractionCache::HoldWaiting(platform::CSharedLock& lock, const std::string& path,
                                            platform::CSharedLock::Mode mode, int tries) {
    for (int attempt = 1;; ++attempt) {
        const std::uint32_t result = lock.TryHold(path, mode);
        if (result != platform::kLockBusy || attempt >= tries) return result;
        if (waitStep && !waitStep()) return platform::kLockBusy;
        std::this_thread::sleep_for(kLockRetryPause);
    }
}

std::uint32_t CExtractionCache::Open() {
    for (int number = 0; number < kNameVariants; ++number) {
        versionName = Variant(name.FolderName(), number);
        folder = PathOf(versionName);
        const std::uint32_t result =
            HoldWaiting(useLock, folder + kUseLockSuffix, platform::CSharedLock::Mode::shared,
                        waitLimits.useLockTries);
        if (result != 0) return result;
        // Someone else's folder, or one others may change, is never used: the next name is.
        if (!platform::PathExists(folder) || MayTrustFolder(folder)) return 0;
        useLock.Release();
    }
    return kErrorAccessDenied;
}

bool CExtractionCache::IsFilled() const {
    const std::uint32_t attributes = platform::ReadAttributes(folder);
    return attributes != platform::kInvalidAttributes &&
           (attributes & platform::kAttributeDirectory) != 0;
}

std::uint32_t CExtractionCache::BeginFill() {
    const std::uint32_t result =
        HoldWaiting(fillLock, folder + kFillLockSuffix, platform::CSharedLock::Mode::alone,
                    waitLimits.fillLockTries);
    if (result != 0) return result;
    // Holding the fill lock, no other start fills this name: every sibling left is abandoned.
    RemoveAbandonedFills(versionName);
    fillFolder = folder + kFillSuffix + RandomSuffix();
    if (!platform::MakePrivateFolder(fillFolder)) {
        const std::uint32_t error = platform::LastSystemError();
        fillFolder.clear();
        return error != 0 ? error : static_cast<std::uint32_t>(kExitPathNotFound);
    }
    return 0;
}

void CExtractionCache::RemoveAbandonedFills(const std::string& version) {
    std::vector<std::string> abandoned;
    platform::CDirectorySearch search;
    for (bool found = search.Start(PathOf(version + kFillSuffix + "*")); found;
         found = search.Next())
        if (IsPlainFolder(search.Current())) abandoned.push_back(search.Current().name);
    search.Close();
    for (const std::string& sibling : abandoned) DeleteExtractionFolder(PathOf(sibling));
}

std::uint32_t CExtractionCache::PlaceFilledFolder() {
    for (int attempt = 1;; ++attempt) {
        if (moveFolder(fillFolder, folder)) {
            fillFolder.clear();
            return 0;
        }
        const std::uint32_t error = platform::LastSystemError();
        // Filled by a start that did not take the fill lock (an earlier launcher): that one is
        // used when it is trusted; ours goes.
        if (IsFilled()) return MayTrustFolder(folder) ? 0 : kErrorAccessDenied;
        if (attempt >= kPlaceAttempts) return error != 0 ? error : kErrorAccessDenied;
        std::this_thread::sleep_for(kLockRetryPause);
    }
}

std::uint32_t CExtractionCache::PlaceRestoredFiles(const std::vector<std::string>& relativePaths,
                                                   const std::vector<bool>& isFolder) {
    for (std::size_t i = 0; i < relativePaths.size(); ++i) {
        if (relativePaths[i].empty()) continue;  // the folder itself
        const std::string target = folder + "\\" + relativePaths[i];
        if (isFolder[i]) {
            if (!CZipArchive::ForceFolder(target)) return platform::LastSystemError();
            continue;
        }
        const std::size_t cut = target.rfind('\\');
        if (!CZipArchive::ForceFolder(target.substr(0, cut))) return platform::LastSystemError();
        // A read-only file of the package would refuse to be replaced.
        if (platform::PathExists(target))
            platform::WriteAttributes(target, platform::kAttributeNormal);
        if (!platform::MoveFileReplacing(fillFolder + "\\" + relativePaths[i], target)) {
            const std::uint32_t error = platform::LastSystemError();
            return error != 0 ? error : kErrorAccessDenied;
        }
    }
    return 0;
}

void CExtractionCache::EndFill() {
    if (!fillFolder.empty()) DeleteExtractionFolder(fillFolder);
    fillFolder.clear();
    fillLock.Release();
}

void CExtractionCache::Close() { useLock.Release(); }

int CExtractionCache::RemoveOtherVersions() {
    // Packages without an id all share one tag: none can tell its own older folders from
    // another package's, so none sweeps.
    if (!name.hasPackageId) return 0;
    std::vector<std::string> versions, leftovers;
    platform::CDirectorySearch search;
    for (bool found = search.Start(PathOf(name.packageTag + "_*")); found; found = search.Next()) {
        const platform::FindData& entry = search.Current();
        const std::string version = VersionPart(entry.name, name.packageTag);
        if (version.empty() || version.compare(0, name.FolderName().size(), name.FolderName()) == 0)
            continue;  // not ours to judge, or this content's own names
        if (!IsPlainFolder(entry)) continue;
        (entry.name == version ? versions : leftovers).push_back(entry.name);
    }
    search.Close();
    int removed = 0;
    for (const std::string& version : versions) {
        const std::string path = PathOf(version);
        platform::CSharedLock use;
        if (use.TryHold(path + kUseLockSuffix, platform::CSharedLock::Mode::alone) != 0) continue;
        // A folder that is not the user's is not the user's to delete.
        if (!MayTrustFolder(path)) continue;
        // Out of use in one step, or not at all (on Windows the move fails while a file inside is
        // open or a program inside runs).
        const std::string trash = path + kTrashSuffix + RandomSuffix();
        if (!platform::MoveFolderNoReplace(path, trash)) continue;
        use.RemoveAndRelease();
        DeleteExtractionFolder(trash);
        platform::CSharedLock fill;
        if (fill.TryHold(path + kFillLockSuffix, platform::CSharedLock::Mode::alone) == 0)
            fill.RemoveAndRelease();
        ++removed;
    }
    for (const std::string& leftover : leftovers) {
        const std::string path = PathOf(leftover);
        if (leftover.find(kTrashSuffix) != std::string::npos) {
            DeleteExtractionFolder(path);
            continue;
        }
        // A fill of another content: abandoned when its fill lock is free.
        platform::CSharedLock fill;
        const std::string version = VersionPart(leftover, name.packageTag);
        if (fill.TryHold(PathOf(version) + kFillLockSuffix, platform::CSharedLock::Mode::alone) ==
            0)
            DeleteExtractionFolder(path);
    }
    return removed;
}
