// Guarded deletion of what a source path names: a pattern's files, optionally the whole tree
// below, or one file; never the source folder itself nor anything outside it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "cleanup/ControlWindows.h"
#include "cleanup/FileInfoArray.h"

class CVQDeleteFiles {
public:
    // Results of DeleteAll.
    enum Result { resultSuccess = 0, resultInvalidSource = 1, resultPartialFailure = 2 };

    CVQDeleteFiles() = default;
    virtual ~CVQDeleteFiles() = default;
    CVQDeleteFiles(const CVQDeleteFiles&) = delete;
    CVQDeleteFiles& operator=(const CVQDeleteFiles&) = delete;

    // Checks the source, lists and deletes; set the options first.
    int DeleteAll(bool pumpMessages);

    bool ValidateSource();
    void BuildFileList();
    bool DeleteFiles();
    void RemoveEmptyParent(const std::string& path);
    void RemoveFolderChain(const std::string& path);
    static void SplitSource(const std::string& path, std::string& folder, std::string& name);
    void UpdateProgress();
    bool IsAbortRequested() const;
    void PumpWaitingMessages();

    // Receives every log line of a run; this class ignores them.
    virtual void Log(const std::string& text);

    void SetControlWindows(IControlWindows& windows);

    std::string source;  // a folder, a backslash, then a file name or a pattern
    bool recurse = false;
    bool continueOnError = false;
    bool includeHidden = true;
    bool removeEmptyFolders = true;
    platform::WindowHandle progressBar = nullptr;  // driven over 0..100
    platform::WindowHandle statusLabel = nullptr;
    const std::atomic<bool>* abortFlag = nullptr;
    int displayWidth = 50;
    bool useRecycleBin = false;
    std::string failedPaths;  // comma-separated
    CFileInfoArray files;
    std::uint32_t totalCount = 0;
    std::uint32_t doneCount = 0;
    bool pumpMessages = true;

private:
    enum class FileOutcome { deleted, alreadyGone, leftInPlace, failed };

    bool IsControlAlive(platform::WindowHandle window) const;
    FileOutcome DeleteListedFile(const std::string& path);
    bool DeleteOneFile(const std::string& path);
    // After a failed call: with continueOnError, whether the path no longer exists.
    bool IsAlreadyGone() const;

    IControlWindows* controlWindows = &SystemControlWindows();
    // The source folder as the system resolves it, taken when the deletion starts: every listed
    // file must still lie below it where the listing put it.
    std::string resolvedSourceFolder;
};
