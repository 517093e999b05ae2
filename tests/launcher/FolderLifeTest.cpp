// The extraction folder's life around the extraction: the run's lock file, the removal of folders
// that ended runs left behind, and the clean-up the popup calls when the session ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LauncherTestSupport.h"
#include "common/TestSupport.h"
#include "launcher/ExtractionFolder.h"
#include "launcher/RunView.h"
#include "launcher/SFEFileExtractor.h"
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
    // A live run: its lock is held for the whole test.
    WriteFile(base / "vq_ext_temp_0" / "program.exe", "live");
    platform::CLockFile liveLock;
    ASSERT_EQ(liveLock.Hold(RunLockPath(CorePath((base / "vq_ext_temp_0").string()))), 0u);
    // A run that ended from outside: its lock is there and no one holds it.
    WriteFile(base / "vq_ext_temp_1" / "sub" / "data.txt", "left");
    WriteFile(base / "vq_ext_temp_1" / kRunLockName, "");
    // No lock: another product's or an older launcher's folder.
    WriteFile(base / "vq_ext_temp_2" / "data.txt", "foreign");
    // Not one of ours by name, though it holds a lock.
    WriteFile(base / "vq_ext_temp_x" / kRunLockName, "");
    WriteFile(base / "vq_ext_temp_3x" / kRunLockName, "");

    EXPECT_EQ(RemoveAbandonedFolders(CorePath(base.string())), 1);

    const struct {
        const char* name;
        bool kept;
    } cases[] = {{"vq_ext_temp_0", true},
                 {"vq_ext_temp_1", false},
                 {"vq_ext_temp_2", true},
                 {"vq_ext_temp_x", true},
                 {"vq_ext_temp_3x", true}};
    for (const auto& c : cases) EXPECT_EQ(fs::exists(base / c.name), c.kept) << c.name;
    EXPECT_TRUE(fs::exists(base / "vq_ext_temp_0" / kRunLockName));
    EXPECT_TRUE(fs::exists(base / "vq_ext_temp_0" / "program.exe"));
}

#ifndef _WIN32
// Creating links needs rights a Windows test cannot count on; the walk's link test is the same.
TEST(RemoveAbandonedFolders, NeverFollowsALinkThatTakesAnExtractionFolderName) {
    testsupport::ScratchFolder scratch;
    const fs::path base = scratch.Path();
    WriteFile(base / "outside" / kRunLockName, "");
    WriteFile(base / "outside" / "precious.txt", "keep");
    fs::create_directories(base / "base");
    fs::create_directory_symlink(base / "outside", base / "base" / "vq_ext_temp_4");

    EXPECT_EQ(RemoveAbandonedFolders(CorePath((base / "base").string())), 0);
    EXPECT_TRUE(fs::exists(base / "outside" / kRunLockName));
    EXPECT_TRUE(fs::exists(base / "outside" / "precious.txt"));
}
#endif

TEST(LandsOnRunLock, MatchesTheLockFileInEveryFormTheFileSystemTakesForIt) {
    testsupport::ScratchFolder scratch;
    const std::string folder = CorePath(scratch.Path());
    const struct {
        std::string target;
        bool lands;
    } cases[] = {
        {folder + "\\" + kRunLockName, true},
        {folder + "\\~VQRUN.LCK", true},
        {folder + "\\" + kRunLockName + "\\", true},
        {folder + "\\.\\" + kRunLockName, true},
        {folder + "\\sub\\" + kRunLockName, false},
        {folder + "\\~vqrun.lck2", false},
        {folder + "\\readme.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LandsOnRunLock(c.target, folder), c.lands) << c.target;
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
        if (endSessionAtStart && cleanup) {
            cleanup();
            folderGoneAfterCleanup = !fs::exists(fs::path(lockPath).parent_path());
        }
    }
    platform::WindowHandle MessageOwner() const override { return nullptr; }
    void SetSessionEndCleanup(std::function<void()> function) override {
        cleanup = std::move(function);
        ++cleanupChanges;
    }

    std::string lockPath;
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
        view.lockPath = (fs::path(scratch.Path()) / "vq_ext_temp_0" / kRunLockName).string();
        CSFEFileExtractor driver(packagePath);
        driver.view = &view;
        return driver.ExtractAndRun();
    }

    testsupport::ScratchFolder scratch;
    std::string packagePath = scratch / "package.exe";
    std::string record = scratch / "record.txt";
    RecordingLauncherApp app{{"package.exe", record, "5"}};
    void SetUp() override { app.targetRoot = CorePath(scratch.Path()) + "\\"; }
};

TEST_F(FolderLifeRunTest, LockIsHeldWhileTheProgramRunsAndGoesWithTheFolder) {
    InspectingView view;
    EXPECT_EQ(RunWith(view), 5);
    EXPECT_TRUE(view.lockHeldAtStart);
    // Set before the extraction, narrowed to the lock while the program runs, emptied once the
    // run cleans up itself.
    EXPECT_EQ(view.cleanupChanges, 3);
    EXPECT_FALSE(view.cleanup);
    EXPECT_FALSE(fs::exists(scratch / "vq_ext_temp_0"));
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
