// The extraction run: configuration, a reserved extraction folder, every entry extracted, the
// configured program started and waited for, everything deleted again, the quit request.
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "launcher/ExtractionFolder.h"
#include "launcher/ProgramArguments.h"
#include "launcher/RunFailure.h"
#include "launcher/RunProgram.h"
#include "launcher/RunView.h"
#include "launcher/SFEFileExtractor.h"
#include "package/PackageConfig.h"
#include "platform/FileSystem.h"
#include "platform/LockFile.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipException.h"
#include "zip/archive/ZipFileHeader.h"
#include "zip/engine/ZipScheduler.h"

namespace {

constexpr std::uint32_t kExtractionBlockBytes = 65536;
constexpr char kDefaultCaption[] = "Loading";

// Shows why the archive could not be opened; other kinds of failures are dropped silently.
void ReportArchiveOpenFailure(const CException& failure) {
    if (const std::optional<std::string> text = ArchiveOpenFailureMessage(failure))
        AppMessageBox(*text);
}

// A program that has just ended can hold its working folder or its image for a moment longer
// (seen under Wine): the clean-up tries again for about a second before it leaves anything.
constexpr int kCleanupAttemptsAfterProgram = 20;
constexpr std::chrono::milliseconds kCleanupRetryPause{50};

// Deletes the folder, trying again up to attempts times, then its lock beside it. A folder that
// stays (a file still in use) keeps its lock, let go of: a later run removes both once no process
// of the run holds the lock any more.
void CleanUpExtractionFolder(const std::string& folder, platform::CLockFile& runLock,
                             int attempts) {
    bool gone = DeleteExtractionFolder(folder);
    for (int attempt = 1; !gone && attempt < attempts; ++attempt) {
        std::this_thread::sleep_for(kCleanupRetryPause);
        gone = DeleteExtractionFolder(folder);
    }
    if (gone)
        runLock.Remove();
    else
        runLock.Release();
}

}  // namespace

platform::WindowHandle CSFEFileExtractor::MessageOwner() const {
    return view ? view->MessageOwner() : nullptr;
}

bool CSFEFileExtractor::ReportsFailures() const { return view && view->ReportsFailures(); }

std::string CSFEFileExtractor::MakeExtractionFolderName() {
    CWaitCursor waitCursor;
    const std::string base =
        platform::TrimTrailingSeparators(targetRoot.empty() ? platform::TempFolder() : targetRoot);
    // The folder is reserved by creating it, so that launchers started at the same moment never
    // share one (one's clean-up would delete the other's program).
    RemoveAbandonedFolders(base);
    runLock = std::make_unique<platform::CLockFile>();
    return ReserveExtractionFolder(base, *runLock, folderError);
}

int CSFEFileExtractor::ExtractAndRun() {
    // A run without a view's flag (a silent one) gets a flag of its own for its duration.
    int ownCancelFlag = 0;
    const bool usesOwnCancelFlag = cancelFlag == nullptr;
    if (usesOwnCancelFlag) cancelFlag = &ownCancelFlag;
    const int result = Run();
    if (usesOwnCancelFlag) cancelFlag = nullptr;
    return result;
}

int CSFEFileExtractor::Run() {
    std::optional<CWaitCursor> waitCursor(std::in_place);
    // The first failure decides the exit code; later ones only add to what is left to tell.
    int failureCode = 0;
    auto failWith = [&failureCode](int code) {
        if (failureCode == 0) failureCode = code;
    };

    const std::optional<std::string> block = ReadConfigurationBlock();
    if (!block) failWith(kExitFileCorrupt);
    const RunSettings settings = ReadRunSettings(block.value_or(std::string()));
    if (settings.damaged) {
        if (ReportsFailures()) AppMessageBox(kDamagedPackageMessage);
        return kExitFileCorrupt;
    }
    if (view) view->SetCaption(settings.title.empty() ? kDefaultCaption : settings.title);
    if (failureCode == 0 && settings.cacheForUser)
        if (const std::optional<int> cached = RunFromCache(settings)) return *cached;

    const std::string folder = MakeExtractionFolderName();
    platform::CLockFile& lock = *runLock;
    CZipArchive archive;
    try {
        archive.OpenArchive(modulePath, CZipArchive::ModeOpenReadOnly, 0);
    } catch (const CException& failure) {
        ReportArchiveOpenFailure(failure);
        if (folderError == 0 && platform::RemoveFolder(folder)) lock.Remove();
        failWith(kExitFileCorrupt);
        return failureCode;
    }
    if (callback) archive.SetActionCallback(callback, CallbackExtract);
    if (view)
        view->SetSessionEndCleanup([&folder, &lock] { CleanUpExtractionFolder(folder, lock, 1); });

    if (folderError != 0) failWith(static_cast<int>(folderError));
    // Nothing is extracted from a package whose configuration could not be read: its program
    // and its password are unknown.
    if (failureCode == 0) failWith(ExtractEntries(archive, settings, folder));

    try {
        archive.CloseArchive(CZipArchive::afterNothing, false);
    } catch (const CException&) {
        // An entry that failed while open raises its error again here; close without checks.
        archive.CloseArchive(CZipArchive::afterException, false);
    }

    std::optional<int> programExit;
    if (failureCode == 0 && !settings.run.empty() && *cancelFlag == 0) {
        if (view) {
            view->Hide();
            // While the program runs its files are its own: a session that ends then only lets
            // go of the lock, and a later run removes the folder once nothing uses it.
            view->SetSessionEndCleanup([&lock] { lock.Release(); });
        }
        programExit = StartProgram(settings, folder, lock, failureCode);
    }

    if (view) view->SetSessionEndCleanup({});
    if (folderError == 0)
        CleanUpExtractionFolder(folder, lock, programExit ? kCleanupAttemptsAfterProgram : 1);
    waitCursor.reset();

    if (*cancelFlag != 0) {
        failWith(kExitCancelled);
        CApplication* app = CApplication::Current();
        platform::IUserInterface& ui = app ? app->UserInterface() : platform::SystemUserInterface();
        ui.ShowMessageBox("Extraction Cancelled", "Status",
                          platform::kMessageBoxOk | platform::kIconExclamation, MessageOwner());
    }
    return programExit ? *programExit : failureCode;
}

std::optional<int> CSFEFileExtractor::StartProgram(const RunSettings& settings,
                                                   const std::string& folder,
                                                   const platform::IShareableLock& lockToShare,
                                                   int& failureCode) {
    const std::string programPath = folder + "\\" + settings.run;
    if (platform::ReadAttributes(programPath) == platform::kInvalidAttributes) {
        if (ReportsFailures()) AppMessageBox(ProgramNotFoundMessage(settings.run));
        if (failureCode == 0) failureCode = kExitProgramNotFound;
        return std::nullopt;
    }
    const std::optional<std::string> argumentText =
        BuildProgramArguments(KindOfProgram(programPath), arguments, modulePath);
    if (!argumentText) {
        if (ReportsFailures()) AppMessageBox(kArgumentRefusedMessage);
        if (failureCode == 0) failureCode = kExitBadArguments;
        return std::nullopt;
    }
    // A cancel that came after the last progress step still stops the run before the program.
    if (view && !view->ProgramMayStart()) {
        *cancelFlag = 1;
        return std::nullopt;
    }
    const platform::WaitScope scope = settings.waitForAll
                                          ? platform::WaitScope::programAndDescendants
                                          : platform::WaitScope::program;
    const platform::StandardHandles handles = view && view->PassesStandardHandles()
                                                  ? platform::StandardHandles::passedOn
                                                  : platform::StandardHandles::notPassed;
    return RunProgram(programPath, *argumentText, folder, true, 0, scope, &lockToShare, handles);
}

int CSFEFileExtractor::ExtractEntries(CZipArchive& archive, const RunSettings& settings,
                                      const std::string& folder,
                                      const std::vector<std::uint16_t>* only) {
    const std::size_t count = only ? only->size() : archive.GetEntryCount();
    auto indexAt = [only](std::size_t position) {
        return only ? (*only)[position] : static_cast<std::uint16_t>(position);
    };
    CZipFileHeader header;
    std::uint64_t totalBytes = 0;
    for (std::size_t position = 0; position < count && *cancelFlag == 0; ++position) {
        archive.GetEntryInfo(header, indexAt(position));
        if (!header.IsFolder()) totalBytes += header.uncompressedSize;
    }
    if (view) view->SetProgressRange(totalBytes);

    std::optional<CZipScheduler> scheduler;
    if (!only) scheduler.emplace(archive);
    for (std::size_t position = 0; position < count && *cancelFlag == 0; ++position) {
        const std::uint16_t index = indexAt(position);
        archive.GetEntryInfo(header, index);
        try {
            if (settings.usePassword != 0)
                archive.SetArchivePassword(settings.archivePassword.c_str());
            const bool extracted =
                scheduler ? scheduler->ExtractEntry(index, folder, true, {}, kExtractionBlockBytes)
                          : archive.ExtractEntry(index, folder, true, {}, kExtractionBlockBytes);
            // A file system that keeps no times (or refuses them, like some shares) leaves the
            // entry's bytes whole and checked: that is no damage.
            if (!extracted && !archive.LastEntryMissedOnlyTimeOrAttributes())
                throw CZipException(CZipException::badZipFile, header.GetEntryName());
        } catch (const CException& failure) {
            // A stop the user asked for is a cancel, not a damaged package.
            if (*cancelFlag != 0) return 0;
            // A damaged package is not run in part: the first failed entry ends the extraction.
            if (ReportsFailures())
                AppMessageBox(EntryFailureMessage(failure, header.GetEntryName()));
            return ExitCodeOfEntryFailure(failure);
        }
    }
    return 0;
}
