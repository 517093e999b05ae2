// Files and folders of the platform: attributes, times, creation, removal and special paths.
// Names avoid the Win32 macro names (GetFileAttributes, DeleteFile, ...) on purpose.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

// Windows attribute bits; the POSIX implementation maps its modes onto them.
constexpr std::uint32_t kAttributeReadOnly = 0x01;
constexpr std::uint32_t kAttributeHidden = 0x02;
constexpr std::uint32_t kAttributeSystem = 0x04;
constexpr std::uint32_t kAttributeDirectory = 0x10;
constexpr std::uint32_t kAttributeArchive = 0x20;
constexpr std::uint32_t kAttributeNormal = 0x80;
constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFF;
// The bits a file's attributes may be set to (everything else the system refuses or ignores).
constexpr std::uint32_t kSettableAttributes = 0x01 | 0x02 | 0x04 | 0x20 | 0x80 | 0x100 | 0x2000;

// The path separator the rest of the system writes; POSIX accepts "\" in its paths by mapping it.
constexpr char kPathSeparator = '\\';

// Attributes of a path, kInvalidAttributes when it does not exist or cannot be read
// (the system error then tells why).
std::uint32_t ReadAttributes(const std::string& path);
// Sets a path's attributes; false on failure (the system error tells why).
bool WriteAttributes(const std::string& path, std::uint32_t attributes);

bool MakeFolder(const std::string& path);    // one level; false when it exists or fails
bool RemoveFolder(const std::string& path);  // succeeds only on an empty folder
bool RemoveFile(const std::string& path);
// Moves a file into the recycle bin (Windows); elsewhere deletes it. 0 on success.
int RecycleFile(const std::string& path);

// The runtime's existence test (access mode 0).
bool PathExists(const std::string& path);
// Whether the name is taken: something is there, or an item whose deletion is pending (Windows
// keeps its name until the last handle to it closes, and refuses even a look at it meanwhile).
bool NameIsTaken(const std::string& path);

// Sets modification and access time (seconds since 1970, UTC); false on failure.
bool SetFileTimes(const std::string& path, std::int64_t modified, std::int64_t accessed);

// The path made absolute against the current folder, with the system's separators ("C:/a",
// "\\a" and "a" all come back rooted and with backslashes on Windows); empty on failure.
std::string FullPath(const std::string& path);

// The current working folder, and changing it; false on failure.
bool GetCurrentFolder(std::string& folder);
bool SetCurrentFolder(const std::string& folder);

// The user's temporary folder, ending with a separator; grows its buffer as needed.
std::string TempFolder();
// The full path of the running executable; empty on failure (the system error tells why).
std::string ModulePath();

// A file time: 100-nanosecond intervals since 1601-01-01 UTC (the Windows FILETIME).
using FileTime = std::uint64_t;
FileTime FileTimeFromUnix(std::int64_t seconds);
// Converts a file time to local calendar fields (as FileTimeToLocalFileTime followed by
// FileTimeToSystemTime do); false when either conversion fails.
struct CalendarTime {
    int year, month, day, hour, minute, second;  // month 1..12, day 1..31
};
bool FileTimeToLocalCalendar(FileTime fileTime, CalendarTime& out);
// The runtime's 64-bit local-calendar-to-time conversion; -1 when it fails.
std::int64_t MakeLocalTime(std::tm& fields);

}  // namespace platform
