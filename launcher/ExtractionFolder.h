// The extraction folder outside the extraction itself: the lock that marks its run as alive, the
// removal of folders that runs ended from outside left behind, and the guarded deletion.
#pragma once

#include <string>

// Every extraction folder is the base folder, a backslash, this prefix and a number.
constexpr char kExtractionFolderPrefix[] = "vq_ext_temp_";
// The lock file inside each folder. An archive entry that would land on it is refused
// (ExtractEntries), so it is never taken for extracted content.
constexpr char kRunLockName[] = "~vqrun.lck";

std::string RunLockPath(const std::string& folder);

// Whether an entry's target path is the lock file of the folder: compared as full paths,
// without trailing separators, ignoring ASCII case as the file system does.
bool LandsOnRunLock(const std::string& targetPath, const std::string& folder);

// Deletes the folder's contents, then the folder itself, with the guarded clean-up (it never
// enters linked folders); true when the folder is gone.
bool DeleteExtractionFolder(const std::string& folder);

// Removes the extraction folders of base (no trailing separator) whose lock file exists and can
// be deleted: their runs ended without cleaning up. Folders without a lock file, with a lock a
// live run holds, and links are never touched. Returns how many folders were removed whole.
int RemoveAbandonedFolders(const std::string& base);
