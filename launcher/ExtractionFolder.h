// The extraction folder outside the extraction itself: its reservation with the lock that marks
// its run as alive, the removal of folders that ended runs left behind, and the guarded deletion.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
class CLockFile;
}

// Every extraction folder is the base folder, a backslash, this prefix and a number.
constexpr char kExtractionFolderPrefix[] = "vq_ext_temp_";
// A run's lock lies beside its folder, never inside it (the folder is the program's alone): the
// folder's path and this suffix, "vq_ext_temp_N.lck".
constexpr char kRunLockSuffix[] = ".lck";
// The lock that earlier releases kept inside the folder; folders they left are known by it.
constexpr char kEarlierRunLockName[] = "~vqrun.lck";

std::string RunLockPath(const std::string& folder);

// Reserves the first free vq_ext_temp_N below base (no trailing separator): its lock is created
// and held first, then the folder (private to the user), so that no one ever finds a live run's
// folder without its held lock. Returns the folder's path with error 0, or the first candidate
// that failed with the system's error code (nothing is left then).
std::string ReserveExtractionFolder(const std::string& base, platform::CLockFile& runLock,
                                    std::uint32_t& error);

// Deletes the folder's contents, then the folder itself, with the guarded clean-up (it never
// enters linked folders); true when the folder is gone.
bool DeleteExtractionFolder(const std::string& folder);

// Removes, each whole or not at all, the extraction folders of base (no trailing separator) whose
// runs have ended: a lock beside the folder that no one holds (held by a run's launcher and by
// its program), or the earlier in-folder lock, and nothing inside in use. Locks left without a
// folder go too. Folders without either lock and links are never touched. Returns how many
// folders were removed.
int RemoveAbandonedFolders(const std::string& base);
