// Guarded deletion: source validation, and deletion runs on real folder trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "CleanupTestSupport.h"
#include "cleanup/VQDeleteFiles.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

using cleanuptest::Tree;

namespace {

// Keeps the log lines of a run.
class LoggingDeleteFiles : public CVQDeleteFiles {
public:
    // Lines are kept in emission order so that whole message sequences can be compared.
    void Log(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// The options the launcher sets for its extraction folder.
void UseLauncherOptions(CVQDeleteFiles& deletion, const std::string& folder) {
    // A "\*.*" pattern after the folder removes its contents, while the folder itself stays (see
    // the launcher test below).
    deletion.source = folder + "\\*.*";
    deletion.recurse = true;
    deletion.continueOnError = true;
    deletion.includeHidden = true;
}

}  // namespace

// Only the first rule broken is logged, as a single line; a valid source logs nothing. "D:\" has
// three characters, so it fails the length rule before the slash rule is tried. "ab\cd" fails
// because its second character is not a colon. "\\server" and "1:\y" pass, as does a later colon
// next to "?" and "*". The characters / " < > | are rejected.
TEST(ValidateSourceTest, RulesInOrderWithTheirMessages) {
    struct Case {
        std::string source;
        const char* failure;  // null: valid
    } cases[] = {
        {"", "Source was empty"},
        {"D:\\", "Source was less than 4 characters"},
        {"D:\\x\\", "Source ends with a slash"},
        {"ab\\cd", "Source did not have drive specifier"},
        {"\\x\\y", "Source did not have drive specifier"},
        {"D:\\x/y", "Source contains invalid character"},
        {"D:\\x/", "Source contains invalid character"},
        {"D:\\a\"b", "Source contains invalid character"},
        {"D:\\a<b", "Source contains invalid character"},
        {"D:\\a>b", "Source contains invalid character"},
        {"D:\\a|b", "Source contains invalid character"},
        {"1:\\y", nullptr},  // the character before the colon is not examined
        {"\\\\server\\share\\*.*", nullptr},
        {"D:\\*.*", nullptr},  // a drive root with a pattern passes
        {"D:\\t\\f?:*.txt", nullptr},
    };
    for (const Case& c : cases) {
        LoggingDeleteFiles deletion;
        deletion.source = c.source;
        EXPECT_EQ(deletion.ValidateSource(), c.failure == nullptr) << c.source;
        std::vector<std::string> expected;
        if (c.failure) expected.push_back(c.failure);
        EXPECT_EQ(deletion.lines, expected) << c.source;
    }
}

// A source ending in a slash makes DeleteAll return 1 and set failedPaths to the source itself.
// The log is framed by the start and end lines with "Invalid source" before the end, and nothing
// on disk changes.
TEST(ValidateSourceTest, InvalidSourceTouchesNothing) {
    Tree tree;
    tree.AddFile("kept.txt");
    LoggingDeleteFiles deletion;
    deletion.source = tree.Root() + "\\";
    EXPECT_EQ(deletion.DeleteAll(false), 1);
    EXPECT_EQ(deletion.failedPaths, deletion.source);
    EXPECT_TRUE(tree.Has("kept.txt"));
    EXPECT_EQ(deletion.lines,
              (std::vector<std::string>{"Start deleting files", "Source ends with a slash",
                                        "Invalid source", "End deleting files"}));
}

// The folder is the text before the last backslash and the name is the text after it. With no
// backslash, both come out empty.
TEST(SplitSourceTest, FolderAndNameAtTheLastBackslash) {
    struct Case {
        std::string path, folder, name;
    } cases[] = {
        {"D:\\t\\*.*", "D:\\t", "*.*"},
        {"D:\\a\\b\\file.txt", "D:\\a\\b", "file.txt"},
        {"D:\\t\\", "D:\\t", ""},
        {"nothing", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Both outputs are pre-filled with "old" to prove that they are overwritten even when the
        // result is empty.
        std::string folder = "old", name = "old";
        CVQDeleteFiles::SplitSource(c.path, folder, name);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

// With the launcher options, read-only files, hidden-and-system files, nested folders and empty
// folders all go, and the call returns 0. The source folder and its siblings stay.
TEST(DeleteAllTest, LauncherOptionsEmptyTheTreeButKeepTheSourceFolderAndItsSurroundings) {
    Tree tree;
    tree.AddFile("outside.txt");
    tree.AddFile("src\\plain.txt");
    tree.AddFile("src\\readonly.txt");
    tree.AddFile("src\\.hidden");
    tree.AddFile("src\\a\\b\\deep.txt");
    tree.AddFolder("src\\empty");
    platform::WriteAttributes(tree / "src\\readonly.txt", platform::kAttributeReadOnly);
    platform::WriteAttributes(tree / "src\\.hidden",
                              platform::kAttributeHidden | platform::kAttributeSystem);

    LoggingDeleteFiles deletion;
    UseLauncherOptions(deletion, tree / "src");
    EXPECT_EQ(deletion.DeleteAll(true), 0);
    for (const char* gone :
         {"src\\plain.txt", "src\\readonly.txt", "src\\.hidden", "src\\a", "src\\empty"})
        EXPECT_FALSE(tree.Has(gone)) << gone;
    EXPECT_TRUE(tree.Has("src"));
    EXPECT_TRUE(tree.Has("outside.txt"));
    EXPECT_EQ(deletion.failedPaths, "");
    // RemoveFolder succeeds only on an empty folder, which proves that nothing was left inside the
    // source.
    EXPECT_TRUE(platform::RemoveFolder(tree / "src")) << "source folder not left empty";
}

// A source naming one file lists and deletes only that file. The log brackets the path and "Delete
// successful" between the start and end lines.
TEST(DeleteAllTest, SingleFileSourceDeletesThatFileOnly) {
    Tree tree;
    tree.AddFile("t\\one.txt");
    tree.AddFile("t\\two.txt");
    LoggingDeleteFiles deletion;
    deletion.source = tree / "t\\one.txt";
    EXPECT_EQ(deletion.DeleteAll(false), 0);
    EXPECT_FALSE(tree.Has("t\\one.txt"));
    EXPECT_TRUE(tree.Has("t\\two.txt"));
    EXPECT_EQ(deletion.lines,
              (std::vector<std::string>{"Start deleting files", tree / "t\\one.txt",
                                        "Delete successful", "End deleting files"}));
}

// Recycle-bin mode hands each file to the shell (on Windows, loaded only for it); the files go
// from their folder all the same, and the folder pass still removes the emptied folders.
TEST(DeleteAllTest, RecycleBinModeRemovesTheFilesFromTheirFolders) {
    Tree tree;
    tree.AddFile("t\\one.txt");
    tree.AddFile("t\\sub\\two.txt");
    LoggingDeleteFiles deletion;
    UseLauncherOptions(deletion, tree / "t");
    // Recursion, continue-on-error and hidden files stay as the launcher sets them; only the file
    // removal route changes.
    deletion.useRecycleBin = true;
    EXPECT_EQ(deletion.DeleteAll(false), 0);
    EXPECT_FALSE(tree.Has("t\\one.txt"));
    EXPECT_FALSE(tree.Has("t\\sub\\two.txt"));
    EXPECT_FALSE(tree.Has("t\\sub"));
    EXPECT_TRUE(tree.Has("t"));
}

// As with CollectFile, the absent name yields one record with attributes 0xFFFFFFFF. DeleteAll
// treats it as nothing to delete and returns 0.
TEST(DeleteAllTest, NamedPathThatDoesNotExistDeletesNothingAndSucceeds) {
    Tree tree;
    tree.AddFile("t\\kept.txt");
    CVQDeleteFiles deletion;
    deletion.source = tree / "t\\absent.txt";
    EXPECT_EQ(deletion.DeleteAll(false), 0);
    ASSERT_EQ(deletion.files.GetSize(), 1u);
    EXPECT_EQ(deletion.files[0].attributes, 0xFFFFFFFFu);
    EXPECT_TRUE(tree.Has("t\\kept.txt"));
}

// A hidden file is skipped rather than failed, so the run still returns 0. totalCount counts only
// the visible file.
TEST(DeleteAllTest, HiddenFilesAreSkippedWithoutIncludeHiddenAndThePassGoesOn) {
    Tree tree;
    tree.AddFile("t\\.secret");
    tree.AddFile("t\\visible.txt");
    platform::WriteAttributes(tree / "t\\.secret", platform::kAttributeHidden);
    CVQDeleteFiles deletion;
    deletion.source = tree / "t\\*.*";
    deletion.includeHidden = false;
    EXPECT_EQ(deletion.DeleteAll(false), 0);
    EXPECT_TRUE(tree.Has("t\\.secret"));
    EXPECT_FALSE(tree.Has("t\\visible.txt"));
    EXPECT_EQ(deletion.totalCount, 1u);
}

// The range 0..100 is set once. Positions start at 0 and then follow i*100/3 in integer division:
// 33, 66 and 100 for the three files. A final 100 follows, and the status ends with "Done".
TEST(DeleteAllTest, ProgressRunsOverThreeFilesAndEndsAt100) {
    Tree tree;
    for (const char* name : {"t\\1.txt", "t\\2.txt", "t\\3.txt"}) tree.AddFile(name);
    tree.AddFile("t\\sub\\not-listed.txt");  // recurse off: the subfolder is not listed
    cleanuptest::RecordingControls controls;
    CVQDeleteFiles deletion;
    deletion.SetControlWindows(controls);
    deletion.progressBar = cleanuptest::FakeWindow(0);
    deletion.statusLabel = cleanuptest::FakeWindow(1);
    deletion.source = tree / "t\\*.*";
    EXPECT_EQ(deletion.DeleteAll(false), 0);
    EXPECT_EQ(controls.ranges, (std::vector<std::pair<int, int>>{{0, 100}}));
    EXPECT_EQ(controls.positions, (std::vector<int>{0, 33, 66, 100, 100}));
    ASSERT_FALSE(controls.texts.empty());
    EXPECT_EQ(controls.texts.back().text, "Done");
    EXPECT_TRUE(tree.Has("t\\sub\\not-listed.txt"));
}

// With abort already set, nothing is deleted, the call returns 2 and the status label ends with
// "Error".
TEST(DeleteAllTest, AbortBeforeTheFirstFileDeletesNothing) {
    Tree tree;
    tree.AddFile("t\\a\\x.txt");
    cleanuptest::RecordingControls controls;
    std::atomic<bool> abort{true};
    CVQDeleteFiles deletion;
    deletion.SetControlWindows(controls);
    deletion.statusLabel = cleanuptest::FakeWindow(1);
    deletion.abortFlag = &abort;
    UseLauncherOptions(deletion, tree / "t");
    EXPECT_EQ(deletion.DeleteAll(false), 2);
    EXPECT_TRUE(tree.Has("t\\a\\x.txt"));
    EXPECT_EQ(controls.texts.back().text, "Error");
}

namespace {

// A file that the system refuses to delete for as long as this object lives: held open without
// sharing under Windows, made immutable elsewhere (permissions do not stop root).
class UndeletableFile {
public:
    // On Windows, the file is held open with exclusive sharing. Elsewhere, ready is true only when
    // "chattr +i" exits with 0, which needs the command, the privilege and a file system that
    // supports the flag.
    explicit UndeletableFile(const std::string& path) : path(path) {
#ifdef _WIN32
        held.Open(path, CFile::modeRead | CFile::shareExclusive);
        ready = true;
#else
        ready = Chattr("+i");
#endif
    }
    // Clears the immutable flag, but only if it was set. Otherwise the scratch folder's removal
    // could not delete the file.
    ~UndeletableFile() {
#ifndef _WIN32
        if (ready) Chattr("-i");
#endif
    }
    bool ready = false;

private:
#ifndef _WIN32
    // Core paths use backslashes; turning them into slashes gives a host path. A leading "\\"
    // becomes "//", which POSIX reads as "/". The command's error output is discarded, and success
    // means exit status 0.
    bool Chattr(const char* flag) {
        std::string native = path;
        for (char& c : native)
            if (c == '\\') c = '/';
        std::string command = std::string("chattr ") + flag + " '" + native + "' 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }
#endif
    std::string path;
    // On Windows, this object keeps the file open for the helper's whole lifetime.
    CFile held;
};

}  // namespace

// With continue-on-error, the locked file stays while the other files and the emptied folder "t\b"
// go. The call returns 2, failedPaths holds exactly the locked path, and the summary failure line
// is logged.
TEST(DeleteAllTest, UndeletableFileWithContinueOnError) {
    Tree tree;
    tree.AddFile("t\\a\\locked.txt");
    tree.AddFile("t\\b\\free.txt");
    tree.AddFile("t\\top.txt");
    UndeletableFile locked(tree / "t\\a\\locked.txt");
    // Runs only when the file could really be made undeletable.
    if (!locked.ready) GTEST_SKIP() << "chattr +i is not available to make an undeletable file";
    LoggingDeleteFiles deletion;
    UseLauncherOptions(deletion, tree / "t");
    EXPECT_EQ(deletion.DeleteAll(false), 2);
    EXPECT_TRUE(tree.Has("t\\a\\locked.txt"));
    EXPECT_FALSE(tree.Has("t\\b")) << "emptied folder not removed";
    EXPECT_FALSE(tree.Has("t\\top.txt"));
    EXPECT_EQ(deletion.failedPaths, tree / "t\\a\\locked.txt");
    EXPECT_NE(std::find(deletion.lines.begin(), deletion.lines.end(),
                        "Failed to delete one or more files"),
              deletion.lines.end());
}

// Without continue-on-error, "Delete failed" is followed directly by the summary line, so no later
// file is attempted. The folder pass is skipped as well.
TEST(DeleteAllTest, UndeletableFileWithoutContinueOnErrorEndsTheRun) {
    Tree tree;
    tree.AddFile("t\\a\\locked.txt");
    tree.AddFile("t\\b\\after.txt");
    tree.AddFolder("t\\c");
    UndeletableFile locked(tree / "t\\a\\locked.txt");
    if (!locked.ready) GTEST_SKIP() << "chattr +i is not available to make an undeletable file";
    LoggingDeleteFiles deletion;
    UseLauncherOptions(deletion, tree / "t");
    deletion.continueOnError = false;
    EXPECT_EQ(deletion.DeleteAll(false), 2);
    EXPECT_TRUE(tree.Has("t\\a\\locked.txt"));
    // Whatever the search order, the folder pass never ran, so the empty folder stays.
    EXPECT_TRUE(tree.Has("t\\c"));
    const auto& lines = deletion.lines;
    auto failed = std::find(lines.begin(), lines.end(), tree / "t\\a\\locked.txt");
    ASSERT_NE(failed, lines.end());
    EXPECT_EQ(*(failed + 1), "Delete failed");
    EXPECT_EQ(*(failed + 2), "Failed to delete one or more files") << "run went on after failure";
}

// Removing "t" must delete the link entry itself without following it into the folder it points
// to.
TEST(DeleteAllTest, LinkedFolderIsRemovedButWhatItPointsToIsKept) {
    Tree tree;
    tree.AddFile("elsewhere\\precious.txt");
    tree.AddFolder("t");
    // HostPath turns core paths back into paths that std::filesystem accepts.
    auto host = cleanuptest::HostPath;
    std::error_code error;
    std::filesystem::create_directory_symlink(host(tree / "elsewhere"), host(tree / "t\\link"),
                                              error);
    if (error) GTEST_SKIP() << "cannot create a folder link here: " << error.message();
    CVQDeleteFiles deletion;
    UseLauncherOptions(deletion, tree / "t");
    deletion.DeleteAll(false);
    EXPECT_TRUE(tree.Has("elsewhere\\precious.txt"));
    // symlink_status does not follow the link, so this checks that the link entry itself is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(host(tree / "t\\link"))));
}

namespace {

// Lists the tree as DeleteAll would, runs change (the world moving on), then deletes the list.
template <typename Change>
bool DeleteListedAfter(CVQDeleteFiles& deletion, Change change) {
    // Runs the same steps as DeleteAll, with a gap in the middle: validate, build the list, change
    // the disk, then delete the stale list. The result is false when a failure was recorded.
    EXPECT_TRUE(deletion.ValidateSource());
    deletion.BuildFileList();
    change();
    return deletion.DeleteFiles();
}

}  // namespace

// A file removed between the listing and its deletion: alone, or with the folder that held it.
TEST(DeleteFilesTest, FilesGoneSinceTheListingCountAsDeletedWithContinueOnError) {
    struct Case {
        const char* removed;  // relative to the tree
        const char* listedPath;
    } cases[] = {
        {"t\\a\\gone.txt", "t\\a\\gone.txt"},
        {"t\\a", "t\\a\\gone.txt"},
    };
    // Covers two cases: the listed file vanishes alone, or together with its folder. Either way,
    // the file is logged with "Already deleted" rather than counted as failed. The run returns
    // true, and every other entry still goes.
    for (const Case& c : cases) {
        Tree tree;
        for (const char* name : {"t\\a\\gone.txt", "t\\b\\one.txt", "t\\c.txt", "t\\d\\e\\f.txt"})
            tree.AddFile(name);
        LoggingDeleteFiles deletion;
        UseLauncherOptions(deletion, tree / "t");
        EXPECT_TRUE(DeleteListedAfter(deletion, [&] {
            std::filesystem::remove_all(cleanuptest::HostPath(tree / c.removed));
        })) << c.removed;
        EXPECT_EQ(deletion.failedPaths, "") << c.removed;
        for (const char* gone : {"t\\a", "t\\b", "t\\c.txt", "t\\d"})
            EXPECT_FALSE(tree.Has(gone)) << gone << " after removing " << c.removed;
        auto listed = std::find(deletion.lines.begin(), deletion.lines.end(), tree / c.listedPath);
        ASSERT_NE(listed, deletion.lines.end()) << c.removed;
        EXPECT_EQ(*(listed + 1), "Already deleted") << c.removed;
    }
}

// A listed folder swapped for a link to another folder between the listing and the deletion:
// each listed file is opened and judged before it is deleted, so nothing outside the source
// folder goes; the file is recorded as failed and the rest of the list still goes.
TEST(DeleteFilesTest, AFolderSwappedForALinkSinceTheListingNeverLeadsTheDeletionOutside) {
    // After listing, "t\sub" is renamed and a link to "victim" takes its place. The victim's bytes
    // must stay unchanged, the stale "t\sub\a.txt" is the only failed path, the run reports false,
    // and "t\b.txt" still goes.
    Tree tree;
    tree.AddFile("t\\sub\\a.txt");
    tree.AddFile("t\\b.txt");
    tree.AddFile("victim\\a.txt", "victim's");
    LoggingDeleteFiles deletion;
    UseLauncherOptions(deletion, tree / "t");
    auto host = cleanuptest::HostPath;
    std::error_code error;
    // error holds whichever step failed; the link is tried only after the rename succeeds.
    const bool whole = DeleteListedAfter(deletion, [&] {
        std::filesystem::rename(host(tree / "t\\sub"), host(tree / "t\\moved"), error);
        if (!error)
            std::filesystem::create_directory_symlink(host(tree / "victim"), host(tree / "t\\sub"),
                                                      error);
    });
    if (error) GTEST_SKIP() << "cannot swap a folder for a link here: " << error.message();
    EXPECT_EQ(testsupport::ReadWholeFile(host(tree / "victim\\a.txt").u8string()), "victim's");
    EXPECT_FALSE(whole);
    EXPECT_EQ(deletion.failedPaths, tree / "t\\sub\\a.txt");
    EXPECT_FALSE(tree.Has("t\\b.txt"));
}

// Without continue-on-error, a file that vanished after listing counts as a failure and ends the
// run. That is why the empty folder survives.
TEST(DeleteFilesTest, FileGoneSinceTheListingStillEndsTheRunWithoutContinueOnError) {
    Tree tree;
    tree.AddFile("t\\gone.txt");
    tree.AddFolder("t\\empty");
    LoggingDeleteFiles deletion;
    UseLauncherOptions(deletion, tree / "t");
    deletion.continueOnError = false;
    EXPECT_FALSE(DeleteListedAfter(
        deletion, [&] { std::filesystem::remove(cleanuptest::HostPath(tree / "t\\gone.txt")); }));
    EXPECT_EQ(deletion.failedPaths, tree / "t\\gone.txt");
    EXPECT_TRUE(tree.Has("t\\empty")) << "the folder pass ran after the failure";
}

// A link that leads to itself is listed, but its attributes cannot be read (too many levels of
// links); with continueOnError it is recorded and everything else still goes.
TEST(DeleteAllTest, FileWhoseAttributesCannotBeReadIsRecordedAndPassedBy) {
#ifdef _WIN32
    GTEST_SKIP() << "a link's own attributes are always readable on Windows";
#else
    // The relative target "loop" names the link itself, so reading through it fails with too many
    // levels of links. The call returns 2, only that path is recorded as failed, and the rest
    // still goes.
    Tree tree;
    for (const char* name : {"t\\a\\one.txt", "t\\b\\two.txt", "t\\three.txt"}) tree.AddFile(name);
    std::filesystem::create_symlink("loop", cleanuptest::HostPath(tree / "t\\a\\loop"));
    LoggingDeleteFiles deletion;
    UseLauncherOptions(deletion, tree / "t");
    EXPECT_EQ(deletion.DeleteAll(false), 2);
    EXPECT_EQ(deletion.failedPaths, tree / "t\\a\\loop");
    for (const char* gone : {"t\\a\\one.txt", "t\\b", "t\\three.txt"})
        EXPECT_FALSE(tree.Has(gone)) << gone;
#endif
}
