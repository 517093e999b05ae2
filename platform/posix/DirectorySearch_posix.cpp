// Directory search over opendir/readdir with the Windows search's own wildcard matching.
#include <dirent.h>
#include <sys/stat.h>

#include "platform/DirectorySearch.h"
#include "platform/posix/Handles.h"
#include "platform/posix/NativePath.h"

namespace platform {

namespace {

// "*" any run of characters, "?" exactly one; everything else literally (names are
// case-sensitive here, as the file system is).
bool MatchesPattern(const char* pattern, const char* name) {
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            // Let the last star swallow one more character and try again from there.
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

bool NameMatches(const std::string& mask, const std::string& name) {
    if (mask == "*.*") return true;  // the Windows search's "every name", dot or not
    return MatchesPattern(mask.c_str(), name.c_str());
}

FileTime ToFileTime(const struct timespec& time) {
    return FileTimeFromUnix(static_cast<std::int64_t>(time.tv_sec)) +
           static_cast<FileTime>(time.tv_nsec / 100);
}

}  // namespace

struct CDirectorySearch::State {
    FolderStream folder;
    std::string folderPath;  // native, ending in "/"
    std::string mask;
};

CDirectorySearch::CDirectorySearch() : state(std::make_unique<State>()) {}

CDirectorySearch::~CDirectorySearch() { Close(); }

bool CDirectorySearch::Start(const std::string& pattern) {
    Close();
    std::string native = NativePath(pattern);
    std::size_t slash = native.find_last_of('/');
    state->folderPath = slash == std::string::npos ? "./" : native.substr(0, slash + 1);
    state->mask = slash == std::string::npos ? native : native.substr(slash + 1);
    if (state->mask.empty()) return false;
    state->folder.reset(::opendir(state->folderPath.c_str()));
    if (!state->folder) return false;
    if (Next()) return true;
    Close();
    return false;
}

bool CDirectorySearch::Next() {
    if (!state->folder) return false;
    while (const struct dirent* entry = ::readdir(state->folder.get())) {
        std::string name = entry->d_name;
        if (!NameMatches(state->mask, name)) continue;
        struct stat info;
        // lstat: a link is reported as what it is, never as the folder it points to, so a walk
        // (and a deletion) never leaves the tree through it.
        if (::lstat((state->folderPath + name).c_str(), &info) != 0) continue;
        FindData found;
        found.attributes = 0;
        if (S_ISDIR(info.st_mode)) found.attributes |= kAttributeDirectory;
        if (!(info.st_mode & S_IWUSR)) found.attributes |= kAttributeReadOnly;
        if (name[0] == '.' && name != "." && name != "..") found.attributes |= kAttributeHidden;
        if (found.attributes == 0) found.attributes = kAttributeArchive;
        found.size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
        found.created = ToFileTime(info.st_ctim);
        found.accessed = ToFileTime(info.st_atim);
        found.written = ToFileTime(info.st_mtim);
        found.name = std::move(name);
        current = std::move(found);
        return true;
    }
    return false;
}

void CDirectorySearch::Close() { state->folder.reset(); }

bool CDirectorySearch::IsOpen() const { return state->folder.valid(); }

}  // namespace platform
