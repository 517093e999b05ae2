// The platform's file class and file system calls, on real files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/TestSupport.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

using testsupport::ScratchFolder;

TEST(CFileTest, OpenMissingFileThrowsWithSystemErrorAndName) {
    ScratchFolder folder;
    std::string missing = folder / "missing.bin";
    try {
        CFile file(missing, CFile::modeRead | CFile::shareDenyWrite);
        // Reached only if opening the missing file did not throw.
        FAIL() << "no exception";
    } catch (const CFileException& error) {
        EXPECT_NE(error.systemError, 0u);
        EXPECT_EQ(error.fileName, missing);
        // The readable message must name the file, not just the system error.
        EXPECT_NE(error.GetErrorMessage().find(missing), std::string::npos);
    }
}

TEST(CFileTest, WriteSeekReadRoundTrip) {
    ScratchFolder folder;
    std::string path = folder / "data.bin";
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        file.Write("0123456789", 10);
        file.Close();
    }
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
    EXPECT_EQ(file.GetLength(), 10u);
    // Seek returns the new position from the start: 10 - 4 = 6.
    EXPECT_EQ(file.Seek(-4, CFile::end), 6u);
    // Zeroed so that EXPECT_STREQ finds a terminator right after the 4 bytes read.
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "6789");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);  // at the end
    // Seeking from the beginning after reading to the end: offset 2, then 3 bytes give "234".
    file.Seek(2, CFile::begin);
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
}

TEST(CFileTest, CreateTruncatesAnExistingFile) {
    ScratchFolder folder;
    std::string path = folder / "t.bin";
    testsupport::WriteWholeFile(path, "long old content");
    // modeCreate replaces the 16 old bytes, so only the 3 written remain.
    CFile file(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
    file.Write("new", 3);
    file.Close();
    EXPECT_EQ(testsupport::ReadWholeFile(path), "new");
}

#ifdef _WIN32
TEST(CFileTest, DenyWriteShareModeKeepsWritersOut) {
    ScratchFolder folder;
    std::string path = folder / "shared.bin";
    testsupport::WriteWholeFile(path, "x");
    CFile reader(path, CFile::modeRead | CFile::shareDenyWrite);
    CFile otherReader;
    // A second reader asking the same deny-write sharing is let in.
    EXPECT_TRUE(otherReader.TryOpen(path, CFile::modeRead | CFile::shareDenyWrite));
    CFile writer;
    // A writer is refused while the first reader denies writing.
    EXPECT_FALSE(writer.TryOpen(path, CFile::modeWrite));
}
#endif

TEST(FileSystemTest, AttributesFoldersAndRemoval) {
    ScratchFolder folder;
    std::string sub = folder / "sub";
    // A missing path reads as kInvalidAttributes rather than as some set of flags.
    EXPECT_EQ(platform::ReadAttributes(sub), platform::kInvalidAttributes);
    ASSERT_TRUE(platform::MakeFolder(sub));
    // Making a folder that already exists reports failure.
    EXPECT_FALSE(platform::MakeFolder(sub));
    EXPECT_TRUE(platform::ReadAttributes(sub) & platform::kAttributeDirectory);
    std::string file = testsupport::Join(sub, "f.txt");
    testsupport::WriteWholeFile(file, "abc");
    EXPECT_FALSE(platform::ReadAttributes(file) & platform::kAttributeDirectory);
    ASSERT_TRUE(platform::WriteAttributes(file, platform::kAttributeReadOnly));
    EXPECT_TRUE(platform::ReadAttributes(file) & platform::kAttributeReadOnly);
    // Puts the file back to normal attributes after the read-only check, before it is removed.
    ASSERT_TRUE(platform::WriteAttributes(file, platform::kAttributeNormal));
    // Fails while f.txt is still inside.
    EXPECT_FALSE(platform::RemoveFolder(sub));  // not empty
    EXPECT_TRUE(platform::RemoveFile(file));
    EXPECT_TRUE(platform::RemoveFolder(sub));
    EXPECT_FALSE(platform::PathExists(sub));
}

TEST(FileSystemTest, BackslashPathsWorkOnEveryPlatform) {
    ScratchFolder folder;
    // Joined with a backslash by hand, so on POSIX the platform calls must turn it into a real
    // separator.
    std::string nested = folder.Path() + "\\a";
    ASSERT_TRUE(platform::MakeFolder(nested));
    CFile file(nested + "\\b.txt", CFile::modeCreate | CFile::modeWrite);
    file.Write("z", 1);
    file.Close();
    // Read back through the test helper's own path joining, proving the file landed in folder/a.
    EXPECT_EQ(testsupport::ReadWholeFile(
                  testsupport::Join(testsupport::Join(folder.Path(), "a"), "b.txt")),
              "z");
}

TEST(FileSystemTest, ModuleAndTempPathsAreAbsolute) {
    std::string module = platform::ModulePath();
    // The module path is the running test program's own file.
    EXPECT_NE(module.find("platform_tests"), std::string::npos);
    std::string temp = platform::TempFolder();
    ASSERT_FALSE(temp.empty());
    // The temp folder comes back ending in a separator, ready for a name to be appended.
    EXPECT_TRUE(temp.back() == '\\' || temp.back() == '/');
}

TEST(FileSystemTest, SetFileTimesIsReadBack) {
    ScratchFolder folder;
    std::string early = folder / "early.txt", late = folder / "late.txt";
    testsupport::WriteWholeFile(early, "t");
    testsupport::WriteWholeFile(late, "t");
    // Times are given in seconds; the two files are set 3600 seconds apart.
    ASSERT_TRUE(platform::SetFileTimes(early, 1000000000, 1000000000));
    ASSERT_TRUE(platform::SetFileTimes(late, 1000003600, 1000003600));
    // Only the difference is compared, since the epoch of std::filesystem's file clock is left to
    // the implementation.
    auto difference = std::filesystem::last_write_time(std::filesystem::u8path(late)) -
                      std::filesystem::last_write_time(std::filesystem::u8path(early));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(difference).count(), 3600);
}

TEST(TextTest, CaseAndCharacterSearch) {
    // Only letters change; the slash, colon and backslash stay as they are.
    EXPECT_EQ(platform::ToUpperAscii("/t:c:\\Out"), "/T:C:\\OUT");
    EXPECT_EQ(platform::CompareNoCase("C:\\Dir", "c:\\dIR"), 0);
    // In a\b\c the backslashes sit at 1 and 3, and the last one is returned.
    EXPECT_EQ(platform::FindLastChar("a\\b\\c", '\\'), 3u);
    // A character not present gives std::string::npos.
    EXPECT_EQ(platform::FindChar("abc", 'x'), std::string::npos);
}
