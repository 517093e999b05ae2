// Lock files, the removal of abandoned extraction folders and the guarded folder deletion.
#include "launcher/ExtractionFolder.h"

#include <vector>

#include "cleanup/VQDeleteFiles.h"
#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "platform/LockFile.h"

namespace {

std::string WithoutTrailingSeparators(std::string path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

bool EqualIgnoringAsciiCase(const std::string& left, const std::string& right) {
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        char a = left[i], b = right[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

bool IsExtractionFolderName(const std::string& name) {
    const std::string prefix = kExtractionFolderPrefix;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

}  // namespace

std::string RunLockPath(const std::string& folder) { return folder + "\\" + kRunLockName; }

bool LandsOnRunLock(const std::string& targetPath, const std::string& folder) {
    // The full-path form drops "." components and the trailing dots and spaces Windows ignores.
    const std::string target = WithoutTrailingSeparators(platform::FullPath(targetPath));
    const std::string lock = WithoutTrailingSeparators(platform::FullPath(RunLockPath(folder)));
    return !target.empty() && EqualIgnoringAsciiCase(target, lock);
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
    std::vector<std::string> abandoned;
    platform::CDirectorySearch search;
    for (bool found = search.Start(base + "\\" + kExtractionFolderPrefix + "*"); found;
         found = search.Next()) {
        const platform::FindData& entry = search.Current();
        const bool plainFolder = (entry.attributes & platform::kAttributeDirectory) != 0 &&
                                 (entry.attributes & platform::kAttributeReparsePoint) == 0;
        if (plainFolder && IsExtractionFolderName(entry.name)) abandoned.push_back(entry.name);
    }
    search.Close();
    int removed = 0;
    for (const std::string& name : abandoned) {
        const std::string folder = base + "\\" + name;
        // Deleting the lock is the test: it fails while its run holds it.
        if (!platform::RemoveAbandonedLock(RunLockPath(folder))) continue;
        if (DeleteExtractionFolder(folder)) ++removed;
    }
    return removed;
}
