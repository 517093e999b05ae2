// The extraction run: configuration, a reserved extraction folder, every entry extracted, the
// configured program started and waited for, everything deleted again, the quit request.
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "cleanup/VQDeleteFiles.h"
#include "launcher/LauncherApp.h"
#include "launcher/PackageConfig.h"
#include "launcher/RunProgram.h"
#include "launcher/SFEFileExtractor.h"
#include "platform/Dialog.h"
#include "platform/FileSystem.h"
#include "platform/ProgressCtrl.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "zip/ZipArchive.h"
#include "zip/ZipException.h"
#include "zip/ZipFileHeader.h"

namespace {

constexpr std::uint32_t kExtractionBlockBytes = 65536;
constexpr std::size_t kLongestFileErrorText = 1000;
constexpr char kDefaultCaption[] = "Loading";

// Shows why the archive could not be opened; other kinds of failures are dropped silently.
void ReportArchiveOpenFailure(const CException& failure) {
    if (const auto* zipFailure = dynamic_cast<const CZipException*>(&failure)) {
        AppMessageBox(zipFailure->GetDescription());
    } else if (const auto* fileFailure = dynamic_cast<const CFileException*>(&failure)) {
        AppMessageBox(fileFailure->GetErrorMessage().substr(0, kLongestFileErrorText));
    }
}

// A program that has just ended can hold its working folder or its image for a moment longer
// (seen under Wine): the clean-up tries again for about a second before it leaves anything.
constexpr int kCleanupAttemptsAfterProgram = 20;
constexpr std::chrono::milliseconds kCleanupRetryPause{50};

// Deletes the folder's contents, then the folder itself; true when the folder is gone.
bool DeleteExtractionFolder(const std::string& folder) {
    CVQDeleteFiles cleanup;
    cleanup.source = folder + "\\*.*";
    cleanup.recurse = true;
    cleanup.continueOnError = true;
    cleanup.includeHidden = true;
    cleanup.DeleteAll(true);
    return platform::RemoveFolder(folder) || !platform::PathExists(folder);
}

std::string BaseFolderOf(const std::string& folder) {
    std::string base = folder;
    while (!base.empty() && base.back() == '\\') base.pop_back();
    return base;
}

// Separators unified and letters folded, so that "Sub/App.exe" and "sub\\app.exe" compare equal.
std::string ComparablePath(const std::string& path) {
    std::string result = platform::ToLowerMultibyte(path);
    for (std::size_t i = 0; i < result.size(); i += platform::CharLength(result, i))
        if (result[i] == '/') result[i] = '\\';
    return result;
}

// Whether path names one of the paths, compared as the file system compares them.
bool IsAmong(const std::string& path, const std::vector<std::string>& paths) {
    const std::string wanted = ComparablePath(path);
    for (const std::string& candidate : paths)
        if (ComparablePath(candidate) == wanted) return true;
    return false;
}

}  // namespace

bool CSFEFileExtractor::DialogAlive() const {
    return dialog && platform::IsWindowAlive(dialog->GetSafeHwnd());
}

std::string CSFEFileExtractor::MakeExtractionFolderName() {
    CWaitCursor waitCursor;
    CLauncherApp* app = CLauncherApp::Current();
    std::string base = (app && !app->targetRoot.empty()) ? app->targetRoot : platform::TempFolder();
    base = BaseFolderOf(base);
    // The folder is reserved by creating it, so that launchers started at the same moment never
    // share one (one's clean-up would delete the other's program).
    for (unsigned number = 0;; ++number) {
        std::string candidate = base + "\\vq_ext_temp_" + std::to_string(number);
        if (platform::ReadAttributes(candidate) != platform::kInvalidAttributes) continue;
        if (platform::MakeFolder(candidate)) return candidate;
        // Taken by someone else between the test and the creation: try the next number.
        if (platform::ReadAttributes(candidate) != platform::kInvalidAttributes) continue;
        // The base folder cannot take it (read-only, missing): extraction will fail on its own.
        return candidate;
    }
}

int CSFEFileExtractor::ExtractAndRun() {
    int ownCancelFlag = 0;
    const bool borrowedCancelFlag = cancelFlag == nullptr;
    if (borrowedCancelFlag) cancelFlag = &ownCancelFlag;
    const int result = Run();
    if (borrowedCancelFlag) cancelFlag = nullptr;
    return result;
}

int CSFEFileExtractor::Run() {
    std::optional<CWaitCursor> waitCursor(std::in_place);
    CLauncherApp* app = CLauncherApp::Current();

    const RunSettings settings = ReadRunSettings(FindDataSegment());
    if (DialogAlive())
        platform::SetWindowTextOf(dialog->GetSafeHwnd(),
                                  settings.title.empty() ? kDefaultCaption : settings.title);

    const std::string folder = MakeExtractionFolderName();
    CZipArchive archive;
    try {
        archive.OpenArchive(modulePath, CZipArchive::ModeOpenReadOnly, 0);
    } catch (const CException& failure) {
        ReportArchiveOpenFailure(failure);
        platform::RemoveFolder(folder);
        // The run ends the application here too, so a popup does not stay open waiting.
        waitCursor.reset();
        platform::PostQuitRequest(0);
        return 2;
    }
    if (callback) archive.SetActionCallback(callback, CallbackExtract);

    const std::vector<std::string> failedFiles = ExtractEntries(archive, settings, folder);

    try {
        archive.CloseArchive(CZipArchive::afterNothing, false);
    } catch (const CException&) {
        // An entry that failed while open raises its error again here; close without checks.
        archive.CloseArchive(CZipArchive::afterException, false);
    }

    bool programStarted = false;
    if (!settings.run.empty() && *cancelFlag == 0) {
        if (DialogAlive()) platform::ShowWindowHidden(dialog->GetSafeHwnd());
        const std::string programPath = folder + "\\" + settings.run;
        std::string argumentText =
            BuildLauncherArguments(app ? app->Arguments() : std::vector<std::string>{});
        // A program whose own entry failed (cut short by a full disk, a CRC mismatch) would be a
        // damaged file: it is not started.
        if (platform::ReadAttributes(programPath) != platform::kInvalidAttributes &&
            !IsAmong(programPath, failedFiles)) {
            AppendSourceArgument(argumentText, modulePath);
            const int programExit = RunProgram(programPath, argumentText, folder, true, 0);
            if (app) app->exitCode = programExit;
            programStarted = true;
        }
    }

    const int attempts = programStarted ? kCleanupAttemptsAfterProgram : 1;
    for (int attempt = 1; !DeleteExtractionFolder(folder) && attempt < attempts; ++attempt)
        std::this_thread::sleep_for(kCleanupRetryPause);
    waitCursor.reset();

    if (*cancelFlag != 0) {
        platform::IUserInterface& ui =
            app ? app->UserInterface() : platform::SystemUserInterface();
        ui.ShowMessageBox("Extraction Cancelled", "Status",
                          platform::kMessageBoxOk | platform::kIconExclamation,
                          DialogAlive() ? dialog->GetSafeHwnd() : nullptr);
    }
    platform::PostQuitRequest(0);
    return 0;
}

std::vector<std::string> CSFEFileExtractor::ExtractEntries(CZipArchive& archive,
                                                           const RunSettings& settings,
                                                           const std::string& folder) {
    std::vector<std::string> failedFiles;
    CZipFileHeader header;
    std::uint64_t totalBytes = 0;
    for (std::uint16_t index = 0; index < archive.GetEntryCount() && *cancelFlag == 0; ++index) {
        archive.GetEntryInfo(header, index);
        if (!header.IsFolder()) totalBytes += header.uncompressedSize;
    }
    if (progressBar && progressBar->IsWindowAlive()) progressBar->SetRange(totalBytes);

    for (std::uint16_t index = 0; index < archive.GetEntryCount() && *cancelFlag == 0; ++index) {
        archive.GetEntryInfo(header, index);
        bool extracted = false;
        try {
            if (settings.usePassword != 0)
                archive.SetArchivePassword(settings.archivePassword.c_str());
            extracted = archive.ExtractEntry(index, folder, true, {}, kExtractionBlockBytes);
        } catch (const CException&) {
            // A failed entry is skipped without a word; the next one is tried.
        }
        if (!extracted && !header.IsFolder())
            failedFiles.push_back(archive.BuildTargetPath(header.GetEntryName(), folder, true));
    }
    return failedFiles;
}
