// Trailing separators and joining: a root keeps the separator that makes it one.
#include <gtest/gtest.h>

#include <string>

#include "platform/PathText.h"

// Both slash kinds count as separators, and a whole run of them goes at once, so "C:\\\\\\"
// becomes "C:\\" and "///" becomes "/". Only a drive letter followed by ':' is a drive, so "1:\\"
// loses its backslash. Verbatim prefixes such as "\\\\?\\C:\\" keep theirs.
TEST(PathTextTest, TrailingSeparatorsGoButARootKeepsItsOwn) {
    const struct {
        const char* path;
        const char* trimmed;
    } cases[] = {
        {"", ""},
        {"C:\\Out\\", "C:\\Out"},
        {"C:\\Out\\\\", "C:\\Out"},
        {"C:\\Out/", "C:\\Out"},  // forward slashes as typed
        {"C:/Out//", "C:/Out"},
        {"C:\\Out", "C:\\Out"},
        {"relative\\", "relative"},
        {"C:\\", "C:\\"},  // "C:" would be the drive's current folder
        {"C:\\\\\\", "C:\\"},
        {"C:/", "C:/"},
        {"c:\\", "c:\\"},
        {"C:", "C:"},
        {"\\\\?\\C:\\", "\\\\?\\C:\\"},
        {"\\\\?\\C:\\Out\\", "\\\\?\\C:\\Out"},
        {"\\\\.\\C:\\", "\\\\.\\C:\\"},
        {"\\\\?\\UNC\\server\\share\\", "\\\\?\\UNC\\server\\share"},
        {"\\\\server\\share\\", "\\\\server\\share"},
        {"\\", "\\"},
        {"/", "/"},
        {"///", "/"},
        {"/tmp/", "/tmp"},
        {"\\tmp\\x\\", "\\tmp\\x"},
        {"1:\\", "1:"},  // no drive: a name ending in ":"
        {"C:\\\xE6\x97\xA5\xE6\x9C\xAC\\", "C:\\\xE6\x97\xA5\xE6\x9C\xAC"},  // UTF-8 "日本"
    };
    // Streaming the input after the check makes a failure name the path that broke, since one test
    // runs every case.
    for (const auto& c : cases)
        EXPECT_EQ(platform::TrimTrailingSeparators(c.path), c.trimmed) << c.path;
}

// Exactly one separator is left between folder and name, however many the folder ends with:
// "C:\\Out\\\\" and "a.txt" give "C:\\Out\\a.txt". A bare "C:" gains a backslash, and an empty
// name keeps the folder's trailing separator.
TEST(PathTextTest, JoinedWithOneSeparator) {
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"C:\\Out", "a.txt", "C:\\Out\\a.txt"},
        {"C:\\Out\\", "a.txt", "C:\\Out\\a.txt"},
        {"C:\\Out\\\\", "a.txt", "C:\\Out\\a.txt"},
        {"C:\\Out/", "a.txt", "C:\\Out\\a.txt"},
        {"C:\\", "a.txt", "C:\\a.txt"},
        {"C:", "a.txt", "C:\\a.txt"},
        {"/", "a.txt", "/a.txt"},
        {"\\\\?\\C:\\", "a.txt", "\\\\?\\C:\\a.txt"},
        {"", "a.txt", "\\a.txt"},
        {"C:\\Out", "", "C:\\Out\\"},
        {"C:\\", "", "C:\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}
