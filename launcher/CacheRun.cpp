// The run of a package that asks for the cache: its folder made complete (filled once, or its
// missing and changed entries restored), the program started from there, nothing deleted but
// older contents of the same package that nothing uses.
#include <algorithm>
#include <optional>

#include "cleanup/CleanupUtilities.h"
#include "launcher/CacheCheck.h"
#include "launcher/CacheDigests.h"
#include "launcher/CacheName.h"
#include "launcher/ExtractionCache.h"
#include "launcher/RunFailure.h"
#include "launcher/RunProgram.h"
#include "launcher/RunView.h"
#include "launcher/SFEFileExtractor.h"
#include "package/PackageConfig.h"
#include "platform/Elevation.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/SharedLock.h"
#include "platform/UserFolders.h"
#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipException.h"
#include "zip/archive/ZipFileHeader.h"

namespace {

void CloseQuietly(CZipArchive& archive) {
    try {
        archive.CloseArchive(CZipArchive::afterNothing, false);
    } catch (const CException&) {
        // An entry that failed while open raises its error again here; close without checks.
        archive.CloseArchive(CZipArchive::afterException, false);
    }
}

// The folder the cache container lies in: the "/T:" folder when given, else the user's local
// application data; empty when neither is known.
std::string CacheBase(const std::string& targetRoot) {
    return platform::TrimTrailingSeparators(targetRoot.empty() ? platform::LocalAppDataFolder()
                                                               : targetRoot);
}

// A path below folder relative to it, without trailing separators.
std::string RelativeTo(const std::string& path, const std::string& folder) {
    return platform::TrimTrailingSeparators(
        path.size() > folder.size() ? path.substr(folder.size() + 1) : "");
}

}  // namespace

bool CSFEFileExtractor::IsCacheComplete() {
    const std::optional<std::string> block = ReadConfigurationBlock(false);
    if (!block) return false;
    const RunSettings settings = ReadRunSettings(*block);
    if (!settings.cacheForUser) return false;
    CZipArchive archive;
    try {
        archive.OpenArchive(modulePath, CZipArchive::ModeOpenReadOnly, 0);
    } catch (const CException&) {
        return false;  // the run tells why
    }
    std::uint32_t error = 0;
    const std::string base = CacheBase(targetRoot);
    const std::string container =
        base.empty() || !HasEntryDigests(archive) ? std::string() : OpenCacheContainer(base, error);
    bool complete = false;
    if (!container.empty()) {
        // No waiting here: a start that would have to wait shows its popup while it does.
        cache = std::make_shared<CExtractionCache>(
            container, CacheNameOf(archive, settings.packageId), [] { return false; });
        complete = cache->Open() == 0 && cache->IsFilled() &&
                   EntriesToMakeWhole(archive, cache->Folder()).empty();
    }
    CloseQuietly(archive);
    if (!complete) cache.reset();
    return complete;
}

std::optional<int> CSFEFileExtractor::RunFromCache(const RunSettings& settings) {
    int failureCode = 0;
    if (!cache) {
        CZipArchive archive;
        try {
            archive.OpenArchive(modulePath, CZipArchive::ModeOpenReadOnly, 0);
        } catch (const CException& failure) {
            if (const std::optional<std::string> text = ArchiveOpenFailureMessage(failure))
                AppMessageBox(*text);
            return kExitFileCorrupt;
        }
        if (callback) archive.SetActionCallback(callback, CallbackExtract);
        const std::optional<int> prepared = PrepareCacheFolder(archive, settings);
        CloseQuietly(archive);
        if (!prepared) {
            // The cache cannot be had safely: the package runs as one without it.
            if (cache) cache->Close();
            cache.reset();
            return std::nullopt;
        }
        failureCode = *prepared;
    }

    std::optional<int> programExit;
    if (failureCode == 0 && !settings.run.empty() && *cancelFlag == 0) {
        if (view) view->Hide();
        // The program holds the folder's use lock too: no sweep takes the folder away while it
        // runs, even when the launcher is ended first.
        programExit = StartProgram(settings, cache->Folder(), cache->UseLock(), failureCode);
    }
    if (cache) {
        cache->Close();
        cache->RemoveOtherVersions();
        cache.reset();
    }
    if (*cancelFlag != 0) {
        if (failureCode == 0) failureCode = kExitCancelled;
        CApplication* app = CApplication::Current();
        platform::IUserInterface& ui = app ? app->UserInterface() : platform::SystemUserInterface();
        ui.ShowMessageBox("Extraction Cancelled", "Status",
                          platform::kMessageBoxOk | platform::kIconExclamation, MessageOwner());
    }
    return programExit ? *programExit : failureCode;
}

std::optional<int> CSFEFileExtractor::PrepareCacheFolder(CZipArchive& archive,
                                                         const RunSettings& settings) {
    const std::string base = CacheBase(targetRoot);
    // Without the entries' digests nothing could tell this package's bytes from a forged
    // package's: it runs as a package without the cache.
    if (base.empty() || !HasEntryDigests(archive)) return std::nullopt;
    std::uint32_t error = 0;
    const std::string container = OpenCacheContainer(base, error);
    if (container.empty()) return std::nullopt;
    auto waitStep = [this] {
        if (view) PumpWaitingMessages();
        return *cancelFlag == 0;
    };
    cache = std::make_shared<CExtractionCache>(container, CacheNameOf(archive, settings.packageId),
                                               waitStep, cacheWaitLimits);
    // A wait the user gave up ends as a cancel (the caller sees the flag); any other lock that
    // cannot be had (a wait past its limit, a folder in the lock's place, an access list that
    // denies us) leaves the cache alone.
    auto cancelledOrWithoutCache = [this]() -> std::optional<int> {
        if (*cancelFlag != 0) return 0;
        return std::nullopt;
    };
    if (cache->Open() != 0) return cancelledOrWithoutCache();
    if (cache->IsFilled() && EntriesToMakeWhole(archive, cache->Folder()).empty()) return 0;

    if (cache->BeginFill() != 0) return cancelledOrWithoutCache();
    // Looked at again under the fill lock: another start may have filled or restored it.
    const bool filled = cache->IsFilled();
    const std::vector<std::uint16_t> restore =
        filled ? EntriesToMakeWhole(archive, cache->Folder()) : std::vector<std::uint16_t>();
    int failureCode = 0;
    if (!filled || !restore.empty()) {
        // A fresh fill takes every entry with the extract-ahead workers; a restore only a few.
        failureCode =
            ExtractEntries(archive, settings, cache->FillFolder(), filled ? &restore : nullptr);
        if (failureCode == 0 && *cancelFlag == 0)
            failureCode = CheckEntryDigests(
                archive, filled ? restore : EntriesAsPlaced(archive, cache->FillFolder()));
        // Only a restore moves entries one by one; a fill moves the whole folder.
        std::vector<std::string> paths;
        std::vector<bool> folders;
        CZipFileHeader header;
        for (const std::uint16_t index : restore) {
            archive.GetEntryInfo(header, index);
            paths.push_back(RelativeTo(
                archive.BuildTargetPath(header.GetEntryName(), cache->FillFolder(), true),
                cache->FillFolder()));
            folders.push_back(header.IsFolder());
        }
        // Nothing of the archive's (a file written ahead) may stay open in the folder it moves.
        CloseQuietly(archive);
        if (failureCode == 0 && *cancelFlag == 0) {
            if (filled) {
                failureCode = static_cast<int>(cache->PlaceRestoredFiles(paths, folders));
            } else if (cache->PlaceFilledFolder() != 0) {
                // Held by a scanner past the retries, or the name taken by an untrusted folder:
                // the fill is thrown away and the package runs without the cache.
                cache->EndFill();
                return std::nullopt;
            }
        }
    }
    cache->EndFill();
    return failureCode;
}

int CSFEFileExtractor::CheckEntryDigests(CZipArchive& archive,
                                         const std::vector<std::uint16_t>& entries) {
    const std::optional<std::uint16_t> unlike =
        FirstEntryUnlikeItsDigest(archive, cache->FillFolder(), entries);
    if (!unlike) return 0;
    CZipFileHeader header;
    archive.GetEntryInfo(header, *unlike);
    // Bytes other than the package recorded: damage, whatever wrote them.
    const CZipException damage(CZipException::badCrc, header.GetEntryName());
    if (ReportsFailures()) AppMessageBox(EntryFailureMessage(damage, header.GetEntryName()));
    return ExitCodeOfEntryFailure(damage);
}

std::vector<std::uint16_t> CSFEFileExtractor::EntriesToMakeWhole(const CZipArchive& archive,
                                                                 const std::string& folder) const {
    std::vector<std::uint16_t> restore = EntriesToRestore(archive, folder);
    if (!(runsElevated ? runsElevated() : platform::IsProcessElevated())) return restore;
    // The user's unelevated processes may write into the folder: an elevated start runs only
    // bytes it has just checked, as fresh as an extraction's.
    std::vector<std::uint16_t> unchecked;
    for (const std::uint16_t index : EntriesAsPlaced(archive, folder))
        if (std::find(restore.begin(), restore.end(), index) == restore.end())
            unchecked.push_back(index);
    for (const std::uint16_t index : EntriesUnlikeTheirDigests(archive, folder, unchecked))
        restore.push_back(index);
    std::sort(restore.begin(), restore.end());
    return restore;
}
