// Files and folders over POSIX calls. Attribute bits are derived from the mode: folder,
// read-only (no owner write bit) and hidden (a name starting with a dot).
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/posix/AttributeMode.h"
#include "platform/posix/NativePath.h"

namespace platform {

namespace {

// Only the last component counts: "a/.cfg" is hidden, while "a/.." and "a/.b/" are not, because a
// trailing slash leaves an empty name.
bool IsDotName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

}  // namespace

// stat follows links, so a link reports its target's attributes. A failed stat gives
// kInvalidAttributes, and a successful read is never 0: a writable file with a plain name gets
// kAttributeArchive.
std::uint32_t ReadAttributes(const std::string& path) {
    std::string native = NativePath(path);
    struct stat info;
    if (::stat(native.c_str(), &info) != 0) return kInvalidAttributes;
    std::uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode)) attributes |= kAttributeDirectory;
    if (!(info.st_mode & S_IWUSR)) attributes |= kAttributeReadOnly;
    if (IsDotName(native)) attributes |= kAttributeHidden;
    if (attributes == 0)
        attributes = S_ISDIR(info.st_mode) ? kAttributeDirectory : kAttributeArchive;
    return attributes;
}

// Only the read-only bit changes anything, and every other permission bit is kept. For example,
// 0664 with read-only gives 0444, and 0444 without it gives 0644.
bool WriteAttributes(const std::string& path, std::uint32_t attributes) {
    std::string native = NativePath(path);
    struct stat info;
    if (::stat(native.c_str(), &info) != 0) return false;
    return ::chmod(native.c_str(), ModeWithAttributes(info.st_mode & 07777, attributes)) == 0;
}

bool MakeFolder(const std::string& path) { return ::mkdir(NativePath(path).c_str(), 0755) == 0; }
bool RemoveFolder(const std::string& path) { return ::rmdir(NativePath(path).c_str()) == 0; }

// lstat makes a link to a folder count as a file, so the link itself is unlinked. errno is set so
// callers reading it see why nothing was removed.
bool RemoveFile(const std::string& path) {
    std::string native = NativePath(path);
    struct stat info;
    // unlink would remove a folder's link on some systems; DeleteFile never removes folders.
    if (::lstat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return ::unlink(native.c_str()) == 0;
}

// There is no recycle bin here: the file is deleted for good. The result is 0, or the errno of the
// failure.
int RecycleFile(const std::string& path) { return RemoveFile(path) ? 0 : errno; }

// access follows links, so a dangling link does not exist here, yet NameIsTaken below counts it as
// taken.
bool PathExists(const std::string& path) { return ::access(NativePath(path).c_str(), F_OK) == 0; }

bool NameIsTaken(const std::string& path) {
    struct stat status;
    return ::lstat(NativePath(path).c_str(), &status) == 0;
}

// Converts to 100 ns ticks since 1601, and 11644473600 is the seconds from 1601 to 1970. For
// example, 0 becomes 116444736000000000.
FileTime FileTimeFromUnix(std::int64_t seconds) {
    return static_cast<FileTime>((seconds + 11644473600LL) * 10000000LL);
}

// utimensat takes the access time first and the modification time second, in whole seconds, and
// follows links.
bool SetFileTimes(const std::string& path, std::int64_t modified, std::int64_t accessed) {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(accessed);
    times[0].tv_nsec = 0;
    times[1].tv_sec = static_cast<time_t>(modified);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, NativePath(path).c_str(), times, 0) == 0;
}

// The buffer doubles from PATH_MAX for as long as getcwd reports ERANGE.
bool GetCurrentFolder(std::string& folder) {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            folder = buffer.data();
            return true;
        }
        if (errno != ERANGE) return false;
        buffer.resize(buffer.size() * 2);
    }
}

// An absolute path replaces the folder under operator/. For example, cwd "/home/x" with "a\..\b"
// gives "/home/x/b". An unreadable cwd gives an empty string.
std::string FullPath(const std::string& path) {
    std::string folder;
    if (!GetCurrentFolder(folder)) return {};
    std::string full = (std::filesystem::path(folder) / NativePath(path)).lexically_normal();
    // "a/." normalises to "a/"; Windows gives "a" for it.
    return TrimTrailingSeparators(full);
}

bool SetCurrentFolder(const std::string& folder) {
    return ::chdir(NativePath(folder).c_str()) == 0;
}

// The result always ends in '/', and an empty TMPDIR counts as unset.
std::string TempFolder() {
    const char* dir = ::getenv("TMPDIR");
    std::string folder = (dir && *dir) ? dir : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

// readlink writes no terminator, and a result that fills the buffer may be cut short, so the call
// is retried with twice the room. A failure gives an empty string.
std::string ModulePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

// Reverses FileTimeFromUnix and drops the ticks below one second. The month and year are turned
// into 1-based and full values.
bool FileTimeToLocalCalendar(FileTime fileTime, CalendarTime& out) {
    std::int64_t seconds = static_cast<std::int64_t>(fileTime / 10000000ULL) - 11644473600LL;
    time_t value = static_cast<time_t>(seconds);
    struct tm fields;
    if (!::localtime_r(&value, &fields)) return false;
    out = {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
           fields.tm_hour,        fields.tm_min,     fields.tm_sec};
    return true;
}

// mktime normalises the fields in place, and its own error result of -1 joins the refusals below.
std::int64_t MakeLocalTime(std::tm& fields) {
    // Dates before 1970 are refused as the Windows runtime refuses them.
    time_t value = ::mktime(&fields);
    if (value < 0) return -1;
    return static_cast<std::int64_t>(value);
}

}  // namespace platform
