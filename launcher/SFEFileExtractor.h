// CSFEFileExtractor: the extraction driver. It carries one run from the configuration block to
// the clean-up, and answers start-up's popup question.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/ExtractionCache.h"
#include "platform/Application.h"
#include "platform/LockFile.h"

class CZipActionCallback;
class IRunView;
class CZipArchive;
struct RunSettings;

class CSFEFileExtractor {
public:
    // Takes the launcher's own path; shows "Could not get module name" when the system cannot
    // tell it, and goes on with an empty path.
    CSFEFileExtractor();
    // Works on another package file (tools and tests).
    explicit CSFEFileExtractor(std::string packagePath);
    virtual ~CSFEFileExtractor() = default;
    CSFEFileExtractor(const CSFEFileExtractor&) = delete;
    CSFEFileExtractor& operator=(const CSFEFileExtractor&) = delete;

    // The configuration block text; empty when the file cannot be read or has no data segment
    // (the latter shows "Data segment not found.").
    std::string FindDataSegment();
    // True when the configuration block asks for no progress popup (Prog reads as 0).
    bool IsProgressHidden();
    // For a package that asks for the cache: true when its cache folder is complete now. The
    // folder is then held for this driver's run, which extracts nothing (and shows no popup).
    bool IsCacheComplete();

    // The whole run (see ExtractionRun.cpp). Returns the exit code the launcher ends with: the
    // program's own, or why no program was started (launcher/RunFailure.h).
    int ExtractAndRun();
    // A fresh extraction folder below targetRoot or the temporary folder, created at once (private
    // to the user) with its run lock beside it held (runLock) so that no other launcher can take
    // it, after the folders of ended runs there are removed. When it cannot be created, folderError
    // holds the system's code.
    std::string MakeExtractionFolderName();

    std::string modulePath;
    // What the launcher was started with: the "/T:" folder (empty: the temporary folder) and its
    // argument vector (element 0 its own path), whose arguments the program gets.
    std::string targetRoot;
    std::vector<std::string> arguments;
    // Wired in by the popup; all may stay none (a silent run that cannot be cancelled).
    CZipActionCallback* callback = nullptr;
    IRunView* view = nullptr;
    int* cancelFlag = nullptr;

    // How long a cache package's start waits for another start's lock before it runs without
    // the cache.
    CacheWaitLimits cacheWaitLimits;
    // Whether this start runs elevated (platform::IsProcessElevated; tests put in their own).
    std::function<bool()> runsElevated;

    std::uint32_t folderError = 0;
    // The lock of the folder MakeExtractionFolderName reserved last.
    std::unique_ptr<platform::CLockFile> runLock;

private:
    int Run();
    // The configuration block, or nothing when the file cannot be read or holds no data segment
    // (the latter shows "Data segment not found." when reportMissing is set).
    std::optional<std::string> ReadConfigurationBlock(bool reportMissing = true);
    // Starts the package's program (Run, below folder) with the launcher's arguments and
    // SFXSOURCE:, handing it lockToShare, and waits for it: its exit code. Nothing when it is not
    // started: failureCode then holds why (the program is missing, 2; an argument a batch file
    // cannot be given, 160), or the cancel flag is set (the view was cancelled just before).
    std::optional<int> StartProgram(const RunSettings& settings, const std::string& folder,
                                    const platform::IShareableLock& lockToShare, int& failureCode);
    // The run of a package that asks for the cache (see CacheRun.cpp): its exit code, or nothing
    // when the cache cannot be used safely and the package is to run without it.
    std::optional<int> RunFromCache(const RunSettings& settings);
    // Opens the cache folder of the archive's content and makes it complete: filled when it is
    // missing, its missing or changed entries restored. 0, the run's exit code, or nothing when
    // the package is to run without the cache.
    std::optional<int> PrepareCacheFolder(CZipArchive& archive, const RunSettings& settings);
    // Extracts every entry (only: the entries listed, in that order) until the first one that
    // fails or the user cancels; returns the exit code of that failure, 0 when every entry was
    // extracted or the run was cancelled. Every entry is extracted with the extract-ahead
    // workers; a list of a few goes in order, so that nothing else is written.
    int ExtractEntries(CZipArchive& archive, const RunSettings& settings, const std::string& folder,
                       const std::vector<std::uint16_t>* only = nullptr);
    // The entries of the complete folder to restore before the program runs: those its metadata
    // check finds changed, and, for an elevated start, every file whose bytes differ from its
    // digest.
    std::vector<std::uint16_t> EntriesToMakeWhole(const CZipArchive& archive,
                                                  const std::string& folder) const;
    // Checks the files a fill or a restore wrote into the cache's fill folder against the
    // entries' digests: 0, or 1392 (told as a damaged entry) for the first that differs.
    int CheckEntryDigests(CZipArchive& archive, const std::vector<std::uint16_t>& entries);
    // The owner of a message box of the run: the view's window, or none.
    platform::WindowHandle MessageOwner() const;
    // Whether the view tells the user why the run failed (a silent run only exits with a code).
    bool ReportsFailures() const;

    // The cache folder this run uses, its use lock held.
    std::shared_ptr<CExtractionCache> cache;
};
