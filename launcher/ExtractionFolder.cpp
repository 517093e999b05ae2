// Reservation of extraction folders, the removal of abandoned ones and the guarded deletion.
#include "launcher/ExtractionFolder.h"

#include <algorithm>
#include <vector>
#include "launcher/FolderTrust.h"

#include "cleanup/VQDeleteFiles.h"
#include "launcher/FolderTrust.h"
#include "launcher/RunFailure.h"
#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "platform/FolderSecurity.h"
#include "platform/LockFile.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/UnusedTree.h"

namespace {

// Failures to create a candidate's lock that do not show why (a lock being deleted reads as
// missing on Windows) are skipped this many times before the first one is reported.
constexpr int kUnexplainedFailuresAllowed = 8;

// The N of "vq_ext_temp_N" followed by suffix, or nothing.
bool ParseNumberedName(const std::string& name, const std::string& suffix, std::string& number) {
    const std::string prefix = kExtractionFolderPrefix;
    if (name.size() <= prefix.size() + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return number.find_first_not_of("0123456789") == std::string::npos;
}

bool Exists(const std::string& path) {
    return platform::ReadAttributes(path) != platform::kInvalidAttributes;
}

bool IsPlainFolder(std::uint32_t attributes) {
    return attributes != platform::kInvalidAttributes &&
           (attributes & platform::kAttributeDirectory) != 0 &&
           (attributes & platform::kAttributeReparsePoint) == 0;
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A folder whose lock beside it could be taken over: its run and every process that got the
// lock have ended. The folder goes first, then the lock; a folder still in use keeps both.
bool RemoveWithLockBeside(const std::string& folder, bool plainFolder) {
    platform::CLockFile lock;
    if (lock.TakeOver(RunLockPath(folder)) != 0) return false;
    if (plainFolder) {
        // Only the user's own folder, which nobody else may change, is the user's to remove.
        if (!MayTrustFolder(folder) || !platform::RemoveUnusedTree(folder)) return false;
    } else if (Exists(folder)) {
        return false;  // a link or a file under the folder's name: not ours to judge
    }
    lock.Remove();
    return plainFolder;
}

// An earlier release's folder: its launcher held the lock inside while it lived. Taking it over
// proves the launcher gone; it is let go at once, since the tree's own test opens it too.
bool EarlierRunHasEnded(const std::string& folder) {
    platform::CLockFile earlierLock;
    return earlierLock.TakeOver(folder + "\\" + kEarlierRunLockName) == 0;
}

}  // namespace

std::string RunLockPath(const std::string& folder) { return folder + kRunLockSuffix; }

std::string ReserveExtractionFolder(const std::string& base, platform::CLockFile& runLock,
                                    std::uint32_t& error) {
    std::string firstFailed;
    std::uint32_t firstError = 0;
    int unexplainedFailures = 0;
    for (unsigned number = 0;; ++number) {
        const std::string candidate =
            platform::JoinPath(base, kExtractionFolderPrefix + std::to_string(number));
        const std::string lockPath = RunLockPath(candidate);
        // A name whose deletion is pending (a lock its run's processes still hold) is skipped
        // like any taken name, however many there are.
        if (platform::NameIsTaken(candidate) || platform::NameIsTaken(lockPath)) continue;
        std::uint32_t failure = runLock.Create(lockPath);
        // Taken by someone else between the test and the creation: try the next number.
        if (failure != 0 && platform::NameIsTaken(lockPath)) continue;
        if (failure == 0) {
            if (platform::MakePrivateFolder(candidate)) {
                error = 0;
                return candidate;
            }
            failure = platform::LastSystemError();
            runLock.Remove();
            if (Exists(candidate)) continue;
        }
        if (firstFailed.empty()) {
            firstFailed = candidate;
            firstError = failure != 0 ? failure : static_cast<std::uint32_t>(kExitPathNotFound);
        }
        // The base folder cannot take it (read-only, missing, full).
        if (++unexplainedFailures >= kUnexplainedFailuresAllowed) {
            error = firstError;
            return firstFailed;
        }
    }
}

bool DeleteExtractionFolder(const std::string& folder) {
    CVQDeleteFiles cleanup;
    cleanup.source = folder + "\\*.*";
    cleanup.recurse = true;
    cleanup.continueOnError = true;
    cleanup.includeHidden = true;
    cleanup.DeleteAll(true);
    return platform::RemoveFolder(folder) || !platform::PathExists(folder);
}

int RemoveAbandonedFolders(const std::string& base) {
    // The numbers N of plain folders vq_ext_temp_N, and of files vq_ext_temp_N.lck.
    std::vector<std::string> folders, locks;
    platform::CDirectorySearch search;
    for (bool found =
             search.Start(platform::JoinPath(base, kExtractionFolderPrefix + std::string("*")));
         found; found = search.Next()) {
        const platform::FindData& entry = search.Current();
        std::string number;
        if (ParseNumberedName(entry.name, "", number)) {
            if (IsPlainFolder(entry.attributes)) folders.push_back(number);
        } else if (ParseNumberedName(entry.name, kRunLockSuffix, number) &&
                   (entry.attributes & platform::kAttributeDirectory) == 0) {
            locks.push_back(number);
        }
    }
    search.Close();
    int removed = 0;
    for (const std::string& number : locks) {
        const std::string folder = platform::JoinPath(base, kExtractionFolderPrefix + number);
        if (RemoveWithLockBeside(folder, Contains(folders, number))) ++removed;
    }
    for (const std::string& number : folders) {
        const std::string folder = platform::JoinPath(base, kExtractionFolderPrefix + number);
        if (!Contains(locks, number) && EarlierRunHasEnded(folder) && MayTrustFolder(folder) &&
            platform::RemoveUnusedTree(folder))
            ++removed;
    }
    return removed;
}
