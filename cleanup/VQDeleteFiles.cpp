// Guarded deletion of what a source path names.
#include "cleanup/VQDeleteFiles.h"

#include "cleanup/CleanupUtilities.h"
#include "platform/CheckedDeletion.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/Text.h"

namespace {

constexpr int kProgressMaximum = 100;

// The source folder: the source up to its last backslash (empty when it has none).
std::string SourceFolder(const std::string& source) {
    std::size_t lastSlash = platform::FindLastChar(source, '\\');
    return lastSlash == std::string::npos ? std::string() : source.substr(0, lastSlash);
}

}  // namespace

void CVQDeleteFiles::Log(const std::string&) {}

void CVQDeleteFiles::SetControlWindows(IControlWindows& windows) {
    controlWindows = &windows;
    files.SetControlWindows(windows);
}

bool CVQDeleteFiles::IsControlAlive(platform::WindowHandle window) const {
    return window && controlWindows->IsAlive(window);
}

int CVQDeleteFiles::DeleteAll(bool pump) {
    pumpMessages = pump;
    files.noPump = !pump;
    Log("Start deleting files");
    if (progressBar) {
        controlWindows->SetProgressRange(progressBar, 0, kProgressMaximum);
        controlWindows->SetProgressPosition(progressBar, 0);
    }
    int result = resultSuccess;
    if (ValidateSource()) {
        BuildFileList();
        if (!DeleteFiles()) {
            Log("Failed to delete one or more files");
            result = resultPartialFailure;
        }
    } else {
        Log("Invalid source");
        failedPaths = source;
        result = resultInvalidSource;
    }
    Log("End deleting files");
    return result;
}

bool CVQDeleteFiles::ValidateSource() {
    const char* failure = nullptr;
    if (source.empty()) {
        failure = "Source was empty";
    } else if (source.size() < 4) {
        failure = "Source was less than 4 characters";
    } else if (source.back() == '\\') {
        failure = "Source ends with a slash";
    } else {
        // Paths are UTF-8, whose multibyte characters hold no ASCII byte: byte 1 is the colon.
        bool drive = source[1] == ':';
        if (!drive && source.compare(0, 2, "\\\\") != 0) {
            failure = "Source did not have drive specifier";
        } else {
            for (char invalid : {'/', '"', '<', '>', '|'}) {
                if (platform::FindChar(source, invalid) != std::string::npos) {
                    failure = "Source contains invalid character";
                    break;
                }
            }
        }
    }
    if (failure) Log(failure);
    return failure == nullptr;
}

void CVQDeleteFiles::SplitSource(const std::string& path, std::string& folder, std::string& name) {
    folder.clear();
    name.clear();
    std::size_t lastSlash = platform::FindLastChar(path, '\\');
    if (path.empty() || lastSlash == std::string::npos) return;
    folder = path.substr(0, lastSlash);
    name = path.substr(lastSlash + 1);
}

void CVQDeleteFiles::BuildFileList() {
    files.RemoveAll();
    std::string folder;
    std::string name;
    SplitSource(source, folder, name);
    if (folder.empty() || name.empty()) return;
    folder += '\\';
    bool pattern = platform::FindChar(source, '*') != std::string::npos ||
                   platform::FindChar(source, '?') != std::string::npos;
    if (pattern)
        files.CollectFolder(folder, name, recurse, CFileInfoArray::orderAppend, recurse, nullptr,
                            nullptr);
    else
        files.CollectFile(source, CFileInfoArray::orderAppend);
}

bool CVQDeleteFiles::DeleteOneFile(const std::string& path) {
    if (!useRecycleBin) return platform::RemoveFile(path);
    int code = platform::RecycleFile(path);
    if (code != 0) platform::SetLastSystemError(static_cast<std::uint32_t>(code));
    return code == 0;
}

bool CVQDeleteFiles::IsAlreadyGone() const {
    return continueOnError && platform::IsMissingPathError(platform::LastSystemError());
}

// Reads, resets and deletes one listed file. With continueOnError a file that vanished since the
// listing counts as deleted, and a failure to reset its attributes still lets the deletion try.
// The file is opened and judged before it is deleted (what is opened must lie where the listing
// put it, below the source folder), and deleted through what was opened: a folder on the way
// swapped for a link since the listing never leads the deletion elsewhere.
CVQDeleteFiles::FileOutcome CVQDeleteFiles::DeleteListedFile(const std::string& path) {
    std::uint32_t attributes = platform::ReadAttributes(path);
    if (attributes == platform::kInvalidAttributes)
        return IsAlreadyGone() ? FileOutcome::alreadyGone : FileOutcome::failed;
    if (!includeHidden && (attributes & (platform::kAttributeHidden | platform::kAttributeSystem)))
        return FileOutcome::leftInPlace;
    if (!useRecycleBin) {
        const std::string folder = SourceFolder(source);
        const std::string relative =
            path.size() > folder.size() + 1 ? path.substr(folder.size() + 1) : std::string();
        switch (platform::DeleteListedFile(path, resolvedSourceFolder, relative, !includeHidden,
                                           !continueOnError)) {
            case platform::CheckedDeletion::deleted:
                return FileOutcome::deleted;
            case platform::CheckedDeletion::keptHidden:
                return FileOutcome::leftInPlace;
            case platform::CheckedDeletion::elsewhere:
                return FileOutcome::failed;
            case platform::CheckedDeletion::missing:
            case platform::CheckedDeletion::failed:
                break;
        }
        return IsAlreadyGone() ? FileOutcome::alreadyGone : FileOutcome::failed;
    }
    if (!platform::WriteAttributes(path, platform::kAttributeNormal)) {
        if (IsAlreadyGone()) return FileOutcome::alreadyGone;
        if (!continueOnError) return FileOutcome::failed;
    }
    if (DeleteOneFile(path)) return FileOutcome::deleted;
    return IsAlreadyGone() ? FileOutcome::alreadyGone : FileOutcome::failed;
}

// File pass, then folder pass, over the list in its order (a folder before its contents).
// result and keepGoing only ever turn false; once keepGoing is false nothing more is deleted
// and no folder is removed.
bool CVQDeleteFiles::DeleteFiles() {
    bool result = true;
    bool keepGoing = true;
    resolvedSourceFolder = platform::ResolvedFolderPath(SourceFolder(source));
    totalCount = static_cast<std::uint32_t>(files.GetSize());

    for (std::size_t i = 0; i < files.GetSize() && keepGoing; ++i) {
        const CFileInfo& record = files[i];
        if (record.IsFolder()) continue;
        Log(record.path);
        if (IsControlAlive(statusLabel))
            controlWindows->SetText(
                statusLabel, ShortenPath(record.path, static_cast<std::size_t>(displayWidth)));
        ++doneCount;
        UpdateProgress();
        PumpWaitingMessages();
        if (IsAbortRequested()) {
            result = false;
            keepGoing = false;
            continue;
        }
        const FileOutcome outcome = DeleteListedFile(record.path);
        switch (outcome) {
            case FileOutcome::deleted:
            case FileOutcome::alreadyGone:
                Log(outcome == FileOutcome::deleted ? "Delete successful" : "Already deleted");
                if (removeEmptyFolders) RemoveEmptyParent(record.path);
                break;
            case FileOutcome::leftInPlace:
                // Hidden and left out of the count; the counts stay in step so the bar never passes
                // its end.
                --totalCount;
                --doneCount;
                break;
            case FileOutcome::failed:
                Log("Delete failed");
                result = false;
                if (!continueOnError) keepGoing = false;
                failedPaths += "," + record.path;
                break;
        }
    }

    for (std::size_t i = 0; i < files.GetSize() && keepGoing; ++i)
        if (files[i].IsFolder()) RemoveFolderChain(files[i].path);

    failedPaths.erase(0, failedPaths.find_first_not_of(','));
    if (result) {
        if (IsControlAlive(progressBar))
            controlWindows->SetProgressPosition(progressBar, kProgressMaximum);
        if (IsControlAlive(statusLabel)) controlWindows->SetText(statusLabel, "Done");
    } else if (IsControlAlive(statusLabel)) {
        controlWindows->SetText(statusLabel, "Error");
    }
    return result;
}

void CVQDeleteFiles::RemoveEmptyParent(const std::string& path) {
    const std::string base = platform::TrimTrailingSeparators(SourceFolder(source));
    std::size_t lastSlash = platform::FindLastChar(path, '\\');
    if (lastSlash == std::string::npos) return;
    // Trimmed by the same rule as the base, so that a root parent compares equal to a root base.
    const std::string parent = platform::TrimTrailingSeparators(path.substr(0, lastSlash + 1));
    // Removal succeeds only on an empty folder, so this takes a folder just as its last file goes.
    if (platform::PathExists(parent) && platform::CompareNoCase(parent, base) != 0)
        platform::RemoveFolder(parent);
}

void CVQDeleteFiles::RemoveFolderChain(const std::string& path) {
    const std::string sourceFolder = SourceFolder(source);
    platform::RemoveFolder(path);
    // Ancestors that became empty go too, up to but never including the source folder.
    std::string current = path;
    for (std::size_t cut = platform::FindLastChar(current, '\\'); cut != std::string::npos;
         cut = platform::FindLastChar(current, '\\')) {
        current.resize(cut);
        if (current.size() > sourceFolder.size() &&
            platform::CompareNoCase(current, sourceFolder) != 0)
            platform::RemoveFolder(current);
    }
}

void CVQDeleteFiles::UpdateProgress() {
    if (!IsControlAlive(progressBar) || totalCount == 0) return;
    double share = static_cast<double>(doneCount) / static_cast<double>(totalCount);
    controlWindows->SetProgressPosition(progressBar, static_cast<int>(share * kProgressMaximum));
}

bool CVQDeleteFiles::IsAbortRequested() const { return abortFlag && abortFlag->load(); }

void CVQDeleteFiles::PumpWaitingMessages() {
    if (pumpMessages) ::PumpWaitingMessages();
}
