// The extraction folder's life around the extraction: the run's lock file, the removal of folders
// that ended runs left behind, and the clean-up the popup calls when the session ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LauncherTestSupport.h"
#include "common/TestSupport.h"
#include "launcher/ExtractionFolder.h"
#include "launcher/RunView.h"
#include "launcher/SFEFileExtractor.h"
#include "platform/File.h"
#include "platform/LockFile.h"

namespace {

namespace fs = std::filesystem;

using testsupport::CorePath;

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    testsupport::WriteWholeFile(path.string(), text);
}

TEST(RemoveAbandonedFolders, RemovesOnlyNumberedFoldersWhoseLockNoOneHolds) {
    testsupport::ScratchFolder scratch;
    const fs::path base = scratch.Path();
    auto lockBeside = [&base](const char* name) {
        return RunLockPath(CorePath((base / name).string()));
    };
    // A live run: its lock beside its folder is held for the whole test.
    WriteFile(base / "vq_ext_temp_0" / "program.exe", "live");
    platform::CLockFile liveLock;
    ASSERT_EQ(liveLock.Create(lockBeside("vq_ext_temp_0")), 0u);
    // A run that ended from outside: its lock is there and no one holds it.
    WriteFile(base / "vq_ext_temp_1" / "sub" / "data.txt", "left");
    WriteFile(base / "vq_ext_temp_1.lck", "");
    // No lock: another product's folder.
    WriteFile(base / "vq_ext_temp_2" / "data.txt", "foreign");
    // Not ours by name, though locks lie beside them.
    WriteFile(base / "vq_ext_temp_x" / "data.txt", "");
    WriteFile(base / "vq_ext_temp_x.lck", "");
    WriteFile(base / "vq_ext_temp_3x" / "data.txt", "");
    WriteFile(base / "vq_ext_temp_3x.lck", "");
    // Earlier releases kept the lock inside: one whose launcher has ended, one still alive.
    WriteFile(base / "vq_ext_temp_5" / kEarlierRunLockName, "");
    WriteFile(base / "vq_ext_temp_5" / "data.txt", "earlier");
    WriteFile(base / "vq_ext_temp_6" / "data.txt", "earlier, live");
    platform::CLockFile earlierLiveLock;
    ASSERT_EQ(earlierLiveLock.Create(CorePath((base / "vq_ext_temp_6").string()) + "\\" +
                                     kEarlierRunLockName),
              0u);
    // Locks without a folder: one left behind, one of a run about to make its folder.
    WriteFile(base / "vq_ext_temp_8.lck", "");
    platform::CLockFile makingLock;
    ASSERT_EQ(makingLock.Create(lockBeside("vq_ext_temp_9")), 0u);

    EXPECT_EQ(RemoveAbandonedFolders(CorePath(base.string())), 2);

    const struct {
        const char* name;
        bool kept;
    } cases[] = {{"vq_ext_temp_0", true},
                 {"vq_ext_temp_0.lck", true},
                 {"vq_ext_temp_0/program.exe", true},
                 {"vq_ext_temp_1", false},
                 {"vq_ext_temp_1.lck", false},
                 {"vq_ext_temp_2/data.txt", true},
                 {"vq_ext_temp_x.lck", true},
                 {"vq_ext_temp_3x.lck", true},
                 {"vq_ext_temp_5", false},
                 {"vq_ext_temp_6/data.txt", true},
                 {"vq_ext_temp_8.lck", false},
                 {"vq_ext_temp_9.lck", true}};
    for (const auto& c : cases) EXPECT_EQ(fs::exists(base / c.name), c.kept) << c.name;
}

#ifndef _WIN32
// Creating links needs rights a Windows test cannot count on; the walk's link test is the same.
TEST(RemoveAbandonedFolders, NeverFollowsALinkThatTakesAnExtractionFolderName) {
    testsupport::ScratchFolder scratch;
    const fs::path base = scratch.Path();
    WriteFile(base / "outside" / kEarlierRunLockName, "");
    WriteFile(base / "outside" / "precious.txt", "keep");
    WriteFile(base / "base" / "vq_ext_temp_4.lck", "");
    fs::create_directory_symlink(base / "outside", base / "base" / "vq_ext_temp_4");
    fs::create_directory_symlink(base / "outside", base / "base" / "vq_ext_temp_5");

    EXPECT_EQ(RemoveAbandonedFolders(CorePath((base / "base").string())), 0);
    EXPECT_TRUE(fs::exists(base / "outside" / kEarlierRunLockName));
    EXPECT_TRUE(fs::exists(base / "outside" / "precious.txt"));
    EXPECT_TRUE(fs::is_symlink(base / "base" / "vq_ext_temp_4"));
}
#endif

#ifdef _WIN32
// POSIX cannot tell a file in use; on Windows a folder in which anything is in use is not
// touched at all, and goes whole once nothing uses it.
TEST(RemoveAbandonedFolders, AFolderInUseIsLeftWholeUntilNothingUsesIt) {
    testsupport::ScratchFolder scratch;
    const std::string base = CorePath(scratch.Path());
    const std::string folder = base + "\\vq_ext_temp_0";
    const std::vector<std::string> files = {"\\a.txt", "\\sub\\held.txt", "\\z.txt"};
    for (const std::string& file : files) WriteFile(folder + file, file);
    WriteFile(RunLockPath(folder), "");
    {
        CFile held(folder + "\\sub\\held.txt", CFile::modeRead | CFile::shareDenyWrite);
        EXPECT_EQ(RemoveAbandonedFolders(base), 0);
    }
    for (const std::string& file : files)
        EXPECT_EQ(testsupport::ReadWholeFile(folder + file), file);
    EXPECT_TRUE(fs::exists(RunLockPath(folder)));
    EXPECT_EQ(RemoveAbandonedFolders(base), 1);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(RunLockPath(folder)));
}
#endif

TEST(ReserveExtractionFolder, LockComesFirstAndLiesBesideTheEmptyFolder) {
    testsupport::ScratchFolder scratch;
    const std::string base = CorePath(scratch.Path());
    // Another run between its two steps: its lock is held, its folder not made yet.
    platform::CLockFile otherLock;
    ASSERT_EQ(otherLock.Create(base + "\\vq_ext_temp_0.lck"), 0u);
    platform::CLockFile lock;
    std::uint32_t error = 1;
    const std::string folder = ReserveExtractionFolder(base, lock, error);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(folder, base + "\\vq_ext_temp_1");
    EXPECT_EQ(RunLockPath(folder), base + "\\vq_ext_temp_1.lck");
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_FALSE(platform::RemoveAbandonedLock(RunLockPath(folder)));
    EXPECT_TRUE(fs::is_empty(scratch / "vq_ext_temp_1"));
    EXPECT_FALSE(fs::exists(scratch / "vq_ext_temp_0"));
}

// What infozip-plain.zip (tests/fixtures/make-sfxpack.sh) holds, folders included.
std::vector<std::string> PackageEntries() {
    return {"docs", "docs/numbers.txt", "empty", "readme.txt", "setup.exe"};
}

// A view that looks at the folder when the run hides it, just before the program starts, and
// can end the session there.
class InspectingView : public IRunView {
public:
    void SetCaption(const std::string&) override {}
    void SetProgressRange(std::uint64_t) override {}
    void Hide() override {
        lockHeldAtStart =
            fs::exists(lockPath) && !platform::RemoveAbandonedLock(CorePath(lockPath));
        for (const auto& entry : fs::recursive_directory_iterator(folderPath))
            listingAtStart.push_back(fs::relative(entry.path(), folderPath).generic_string());
        if (endSessionAtStart && cleanup) {
            cleanup();
            folderGoneAfterCleanup = !fs::exists(folderPath);
        }
    }
    platform::WindowHandle MessageOwner() const override { return nullptr; }
    void SetSessionEndCleanup(std::function<void()> function) override {
        cleanup = std::move(function);
        ++cleanupChanges;
    }

    std::string lockPath;
    std::string folderPath;
    std::vector<std::string> listingAtStart;
    bool endSessionAtStart = false;
    bool lockHeldAtStart = false;
    bool folderGoneAfterCleanup = false;
    std::function<void()> cleanup;
    int cleanupChanges = 0;
};

class FolderLifeRunTest : public ::testing::Test {
protected:
    int RunWith(InspectingView& view) {
        const std::string recorder = scratch / testsupport::kRecorderProgram;
        fs::copy_file(testsupport::BinPath(testsupport::kRecorderProgram), recorder);
        const std::string marker =
            std::string(2, '\x0B') + std::string(2, '\xAF') + std::string(2, '\x0B');
        const std::string block = "<VQ_ZCD>\r\n<Run>..\\" +
                                  std::string(testsupport::kRecorderProgram) +
                                  "</Run>\r\n</VQ_ZCD>\r\n";
        std::string length;
        for (int i = 0; i < 4; ++i) length.push_back(static_cast<char>(block.size() >> (8 * i)));
        const std::string archive = testsupport::ReadWholeFile(
            testsupport::Join(testsupport::FixturePath("sfxpack"), "infozip-plain.zip"));
        testsupport::WriteWholeFile(packagePath,
                                    std::string(100000, 'I') + marker + length + block + archive);
        view.folderPath = (fs::path(scratch.Path()) / "vq_ext_temp_0").string();
        view.lockPath = view.folderPath + kRunLockSuffix;
        CSFEFileExtractor driver(packagePath);
        driver.targetRoot = CorePath(scratch.Path()) + "\\";
        driver.arguments = arguments;
        driver.view = &view;
        return driver.ExtractAndRun();
    }

    testsupport::ScratchFolder scratch;
    std::string packagePath = scratch / "package.exe";
    std::string record = scratch / "record.txt";
    // The launcher's argument vector: the recorder writes its record and ends with 5.
    std::vector<std::string> arguments{"package.exe", record, "5"};
    RecordingLauncherApp app{arguments};
};

TEST_F(FolderLifeRunTest, LockIsHeldBesideTheFolderWhileTheProgramRunsAndGoesWithIt) {
    InspectingView view;
    EXPECT_EQ(RunWith(view), 5);
    EXPECT_TRUE(view.lockHeldAtStart);
    // The folder holds the package's entries only.
    std::sort(view.listingAtStart.begin(), view.listingAtStart.end());
    EXPECT_EQ(view.listingAtStart, PackageEntries());
    // Set before the extraction, narrowed to the lock while the program runs, emptied once the
    // run cleans up itself.
    EXPECT_EQ(view.cleanupChanges, 3);
    EXPECT_FALSE(view.cleanup);
    EXPECT_FALSE(fs::exists(scratch / "vq_ext_temp_0"));
    EXPECT_FALSE(fs::exists(view.lockPath));
}

TEST_F(FolderLifeRunTest, SessionEndCleansUpBeforeTheProcessIsEnded) {
    InspectingView view;
    view.endSessionAtStart = true;
    // What the run does after the clean-up is moot: the system ends the process.
    RunWith(view);
    EXPECT_TRUE(view.lockHeldAtStart);
    EXPECT_TRUE(view.folderGoneAfterCleanup);
    EXPECT_FALSE(fs::exists(scratch / "vq_ext_temp_0"));
}

}  // namespace
