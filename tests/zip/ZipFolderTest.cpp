// Folders on the way to an entry: telling folders from files, and creating what is missing.
#include <gtest/gtest.h>

#include <string>

#include "common/TestSupport.h"
#include "platform/FileSystem.h"
#include "zip/archive/ZipArchive.h"

using testsupport::ScratchFolder;

namespace {

TEST(ZipFolderTest, FileExistsTellsFoldersFromFiles) {
    ScratchFolder scratch;
    ASSERT_TRUE(platform::MakeFolder(scratch / "folder"));
    testsupport::WriteWholeFile(scratch / "file.txt", "x");
    struct Case {
        std::string path;
        int expected;
    };
    const Case kCases[] = {
        {scratch / "missing", 0},        {scratch / "file.txt", 1}, {scratch / "folder", -1},
        {scratch / "folder" + "\\", -1}, {scratch.Path(), -1},
    };
    for (const Case& c : kCases) EXPECT_EQ(CZipArchive::FileExists(c.path), c.expected) << c.path;
}

TEST(ZipFolderTest, FileExistsDoesNotNeedTheCurrentFolder) {
    ScratchFolder scratch;
    ASSERT_TRUE(platform::MakeFolder(scratch / "folder"));
    ASSERT_TRUE(platform::MakeFolder(scratch / "gone"));
    std::string previous;
    ASSERT_TRUE(platform::GetCurrentFolder(previous));
    ASSERT_TRUE(platform::SetCurrentFolder(scratch / "gone"));
    // Windows keeps the current folder from being removed; elsewhere it can vanish under us.
    const bool removed = platform::RemoveFolder(scratch / "gone");
    const int result = CZipArchive::FileExists(scratch / "folder");
    platform::SetCurrentFolder(previous);
    if (!removed) GTEST_SKIP() << "the current folder cannot be removed here";
    EXPECT_EQ(result, -1);
}

}  // namespace
