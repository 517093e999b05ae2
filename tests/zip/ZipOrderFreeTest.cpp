// Which files may be written out of the archive's order: one line per archive, the files that
// may and the ones that may not, on the names a case-blind file system may take for one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip/engine/ZipOrderFree.h"

namespace {

// An entry written below the folder: a trailing "\" marks a folder entry, a leading "!" one whose
// name is refused.
ziporder::Entry EntryOf(std::string path) {
    ziporder::Entry entry;
    if (!path.empty() && path[0] == '!') {
        entry.written = false;
        path.erase(0, 1);
    }
    if (!path.empty() && path.back() == '\\') {
        entry.isFolder = true;
        path.pop_back();
    }
    entry.relativePath = path;
    return entry;
}

}  // namespace

TEST(ZipOrderFreeTest, FilesThatMeetNoOtherEntryMayBeWrittenInAnyOrder) {
    const struct {
        std::vector<std::string> paths;
        std::vector<char> expected;  // per entry: may be written in any order
        const char* covers;
    } cases[] = {
        {{"a.txt", "b.txt", "dir\\c.txt", "dir\\"}, {1, 1, 1, 0}, "distinct names; folders never"},
        {{"a.txt", "A.TXT", "b.txt"}, {0, 0, 1}, "ASCII in other case"},
        {{"twice", "other", "twice"}, {0, 1, 0}, "the same name twice"},
        {{"node", "node\\in.txt", "x"}, {0, 0, 1}, "a file where a folder is needed"},
        {{"node\\", "node\\in.txt"}, {0, 1}, "a folder entry on the way"},
        {{"dir\\a", "DIR\\", "dir\\b"}, {1, 0, 1}, "files in a folder named in other case"},
        {{"x.txt", "x.txt\\"}, {0, 0}, "a folder entry at a file's path"},
        {{"!..\\evil", "a"}, {0, 1}, "a refused name takes no part"},
        {{"\xC5\x81\xC3\xB3"
          "d\xC5\xBA.txt",
          "\xC5\x81\xC3\x93"
          "D\xC5\xB9.TXT",
          "ok.bin"},
         {0, 0, 1},
         "beyond ASCII in other case"},
        {{"\xC4\xB1.txt", "I.txt", "ab.txt"}, {0, 0, 1}, "a dotless i may be taken for I"},
        {{"\xC5\x81\xC3\xB3"
          "d\xC5\xBA.txt",
          "\xC5\x81\xC3\xB3"
          "d\xC5\xBA-2.txt"},
         {1, 1},
         "beyond ASCII, other lengths never meet"},
        {{"\xC3\xB6l", "\xC3\x96L\\in.txt"}, {0, 0}, "beyond ASCII, a file on a folder's way"},
        {{"\xF0\x9F\x98\x80.dat", "ab.dat", "a.dat"},
         {0, 0, 1},
         "a character of two UTF-16 units against two ASCII letters"},
        {{"\xE6\x97\xA5\\a", "x\\a"}, {0, 0}, "a folder beyond ASCII against an ASCII one"},
        {{"\xE6\x97\xA5\\a", "xy\\a"}, {1, 1}, "folders of other lengths"},
        {{"PROGRA~1.TXT", "a"}, {0, 0}, "a short name could be any other: nothing is"},
        {{"a.txt.", "b"}, {0, 0}, "a trailing dot is dropped by the system: nothing is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.covers);
        std::vector<ziporder::Entry> entries;
        for (const std::string& path : c.paths) entries.push_back(EntryOf(path));
        EXPECT_EQ(ziporder::FilesWritableInAnyOrder(entries), c.expected);
    }
}

// Names beyond ASCII are compared with every other name; past a limit the archive is left to
// in-order extraction rather than made slow to start.
TEST(ZipOrderFreeTest, TooManyNamesBeyondAsciiLeaveEveryFileInOrder) {
    std::vector<ziporder::Entry> entries;
    for (int i = 0; i < 3000; ++i)
        entries.push_back(EntryOf("\xC3\xA9-" + std::to_string(i) + ".txt"));
    EXPECT_EQ(ziporder::FilesWritableInAnyOrder(entries), std::vector<char>(entries.size(), 0));
    entries.resize(1000);
    EXPECT_EQ(ziporder::FilesWritableInAnyOrder(entries), std::vector<char>(entries.size(), 1));
}
