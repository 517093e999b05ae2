// The clean-up's walk over UTF-8 paths under a double-byte code page: names whose last UTF-8 byte
// is a lead byte in 932 (設定, 予, デ) hide no backslash from it.
#include <gtest/gtest.h>

#include <string>

#include "CleanupTestSupport.h"
#include "cleanup/CleanupUtilities.h"
#include "cleanup/VQDeleteFiles.h"
#include "platform/FileSystem.h"

namespace {

// Each name's last UTF-8 byte (0x9A, 0x88, 0x87) falls in 932's lead-byte range 0x81–0x9F. A
// lead-byte-aware scan would therefore take the following backslash as a trail byte.
const std::string kSetting = "\xe8\xa8\xad\xe5\xae\x9a";  // 設定
const std::string kAdvance = "\xe4\xba\x88";              // 予
const std::string kDe = "\xe3\x83\x87";                   // デ

// Nested CJK files and folders, including an empty folder, must all go. The sibling file outside
// the folder must stay. The folder itself is kept, and RemoveFolder succeeding proves it was left
// empty.
TEST(CleanupWalkUnderDoubleByte, ExtractionFolderNamedInCjkIsEmptied) {
    cleanuptest::Tree tree;
    const std::string folder = kSetting;
    for (const std::string& file : {folder + "\\" + kAdvance + "\\" + kDe + ".txt",
                                    folder + "\\" + kDe + "\\" + kSetting, folder + "\\a.txt"})
        tree.AddFile(file);
    tree.AddFolder(folder + "\\" + kAdvance + "\\" + kSetting);
    tree.AddFile("outside-" + kSetting + ".txt");

    CVQDeleteFiles deletion;
    deletion.source = tree / (folder + "\\*.*");
    deletion.recurse = true;
    deletion.continueOnError = true;
    deletion.includeHidden = true;
    // DeleteAll returns 0 and leaves failedPaths empty: no item failed.
    EXPECT_EQ(deletion.DeleteAll(false), 0);
    EXPECT_EQ(deletion.failedPaths, "");
    for (const std::string& gone : {kAdvance, kDe, std::string("a.txt")})
        EXPECT_FALSE(tree.Has(folder + "\\" + gone)) << gone;
    EXPECT_TRUE(tree.Has("outside-" + kSetting + ".txt"));
    EXPECT_TRUE(platform::RemoveFolder(tree / folder)) << "the folder was not left empty";
}

TEST(CleanupWalkUnderDoubleByte, SourceSplitsAtTheLastBackslash) {
    std::string folder, name;
    // The byte before the split point is 0x9A. The split must still fall at that backslash.
    CVQDeleteFiles::SplitSource("D:\\" + kSetting + "\\" + kDe, folder, name);
    EXPECT_EQ(folder, "D:\\" + kSetting);
    EXPECT_EQ(name, kDe);
    CVQDeleteFiles deletion;
    deletion.source = "D:\\" + kSetting + "\\";
    // A source with nothing after its last backslash is rejected.
    EXPECT_FALSE(deletion.ValidateSource()) << "a source ending with a backslash";
}

TEST(CleanupWalkUnderDoubleByte, ShortenedPathsCutAtBackslashes) {
    const std::string path = "D:\\" + kSetting + "\\" + kAdvance + "\\" + kDe + "\\file.txt";
    // The limit counts bytes. The full path is 26 bytes, more than 25, so it is shortened. Keeping
    // 設定 gives 22 bytes. At 20 even that is too long, so only "D:\...\file.txt" (15 bytes)
    // remains.
    EXPECT_EQ(ShortenPath(path, 25), "D:\\" + kSetting + "\\...\\file.txt");
    EXPECT_EQ(ShortenPath(path, 20), "D:\\...\\file.txt");
}

}  // namespace
