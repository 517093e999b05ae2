// Deleting a file that a listing named, judged by what is opened at its path rather than by the
// listing: a folder on the way swapped for a link since the listing never leads the deletion out
// of the folder listed.
#pragma once

#include <string>

namespace platform {

// Where the folder lies as the system resolves its path (links on the way followed), as text
// that DeleteListedFile compares (Windows: the volume's serial and the path on it; POSIX: the
// real path); empty when it cannot be opened.
std::string ResolvedFolderPath(const std::string& folder);

enum class CheckedDeletion {
    deleted,
    missing,     // nothing at the path any more
    keptHidden,  // hidden or system, and hidden items were to be kept
    elsewhere,   // the path no longer leads to resolvedFolder + relative (or names a folder)
    failed,      // the system refused (LastSystemError tells why)
};

// Opens path as itself (a link as the link), checks that the system resolves it to
// resolvedFolder, a backslash and relative, resets its attributes (a failure to do so ends the
// deletion only when stopOnAttributeFailure is set) and deletes it through what was opened.
CheckedDeletion DeleteListedFile(const std::string& path, const std::string& resolvedFolder,
                                 const std::string& relative, bool keepHidden,
                                 bool stopOnAttributeFailure);

}  // namespace platform
