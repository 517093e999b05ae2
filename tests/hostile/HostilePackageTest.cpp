// Whole runs of the extraction driver on hostile packages and under faults: what the user is
// shown, that nothing is written outside the extraction folder and that nothing is left behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "hostile/HostileSupport.h"
#include "launcher/LauncherApp.h"
#include "launcher/RunFailure.h"
#include "launcher/SFEFileExtractor.h"
#include "platform/File.h"
#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipCallback.h"

namespace {

using testsupport::Join;

// A launcher application object with a recording UI, and the base folder its runs extract below.
struct RunEnvironment {
    explicit RunEnvironment(const std::string& root)
        : app("launcher", {"launcher.exe"}), targetRoot(root + "\\") {
        app.SetUserInterface(&ui);
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& shown : ui.shown) texts.push_back(shown.text);
        return texts;
    }
    CLauncherApp app;
    testsupport::RecordingUserInterface ui;
    std::string targetRoot;
};

// What a run leaves below root. The clean-up only deletes below a drive or UNC path, so on Linux
// (no drives) the extraction folder stays; it must then hold all that was written.
std::set<std::string> LeftBehind(const std::string& root) {
    std::set<std::string> left = hostiletest::TreeOf(root);
#ifndef _WIN32
    for (auto it = left.begin(); it != left.end();)
        it = it->rfind("vq_ext_temp_0", 0) == 0 ? left.erase(it) : std::next(it);
#endif
    return left;
}

struct PackageCase {
    const char* name;
    int exitCode;                    // what ExtractAndRun returns
    std::vector<std::string> shown;  // message box texts, in order
};

class HostilePackage : public ::testing::TestWithParam<PackageCase> {};

TEST_P(HostilePackage, ReportsAndLeavesNothingBehind) {
    const PackageCase& c = GetParam();
    testsupport::ScratchFolder scratch;
    const std::string root = scratch / "t";
    ASSERT_TRUE(CZipArchive::ForceFolder(root));
    RunEnvironment environment(root);
    CSFEFileExtractor run(hostiletest::Fixture(std::string(c.name) + ".exe"));
    run.targetRoot = environment.targetRoot;
    EXPECT_EQ(c.exitCode, run.ExtractAndRun());
    EXPECT_EQ(c.shown, environment.Shown());
    EXPECT_TRUE(LeftBehind(root).empty());
    std::set<std::string> outside = hostiletest::TreeOf(scratch.Path());
    for (auto it = outside.begin(); it != outside.end();)
        it = it->rfind("t/", 0) == 0 ? outside.erase(it) : std::next(it);
    EXPECT_EQ(std::set<std::string>{"t"}, outside);
    for (const std::string& target : hostiletest::AbsoluteTargets())
        EXPECT_FALSE(testsupport::Exists(target)) << target;
}

const char kBadArchiveText[] = "Damaged or not a zip file";
const char kNoDirectoryText[] =
    "The central directory was not found in the archive (or you were trying to open not the last "
    "disk of a multi-disk archive)";

// badchars begins with "a<b>c|d?.txt": Windows refuses to create it (ERROR_INVALID_NAME, a
// write failure with the system's code); POSIX writes it and the run ends at "ok.txt:stream".
#ifdef _WIN32
constexpr int kBadCharsExitCode = 123;
#else
constexpr int kBadCharsExitCode = kExitFileCorrupt;
#endif

// A refused or damaged entry ends the run without a word (no popup here); an archive that cannot
// be opened is reported. Every package runs run.cmd, which none of them holds.
const PackageCase kPackages[] = {
    {"dotdot", kExitFileCorrupt, {}},
    {"absolute", kExitProgramNotFound, {}},
    {"badchars", kBadCharsExitCode, {}},
    {"manyentries", kExitFileCorrupt, {kBadArchiveText}},
    {"sizelarger", kExitFileCorrupt, {}},
    {"sizesmaller", kExitFileCorrupt, {}},
    {"bomb", kExitFileCorrupt, {}},
    {"cdoutside", kExitFileCorrupt, {kBadArchiveText}},
    {"overlap", kExitFileCorrupt, {kBadArchiveText}},
    {"blockpastend", kExitFileCorrupt, {kNoDirectoryText}},
};

INSTANTIATE_TEST_SUITE_P(Packages, HostilePackage, ::testing::ValuesIn(kPackages),
                         [](const auto& info) { return std::string(info.param.name); });

// Opens each extracted file as its extraction ends and keeps it open past the clean-up.
class HoldingCallback : public CZipActionCallback {
public:
    bool OnProgress(std::uint32_t) override { return true; }
    void EndEntry() override {}
    void BeginEntry(const std::string& name, const std::string& target) override {
        // The previous entry is complete by now.
        if (!targetPath.empty() && held.empty()) {
            held.push_back(std::make_unique<CFile>());
            if (!held.back()->TryOpen(targetPath, CFile::modeRead | CFile::shareDenyWrite))
                held.clear();
            else
                heldPath = targetPath;
        }
        CZipActionCallback::BeginEntry(name, target);
    }
    std::vector<std::unique_ptr<CFile>> held;
    std::string heldPath;
};

TEST(Faults, FileHeldOpenAtCleanUpDoesNotStopTheRest) {
    testsupport::ScratchFolder scratch;
    const std::string root = scratch / "t";
    ASSERT_TRUE(CZipArchive::ForceFolder(root));
    RunEnvironment environment(root);
    HoldingCallback holder;
    CSFEFileExtractor run(hostiletest::Fixture("big.exe"));
    run.targetRoot = environment.targetRoot;
    run.callback = &holder;
    EXPECT_EQ(kExitProgramNotFound, run.ExtractAndRun());
    ASSERT_FALSE(holder.heldPath.empty());
    EXPECT_TRUE(environment.Shown().empty());
    // The big file beside the held one is gone; the held one may stay where the system refuses
    // to delete an open file, and nothing else does but the folder's lock beside it, let go of
    // so that the next run removes what is left.
    std::set<std::string> left = LeftBehind(root);
    left.erase("vq_ext_temp_0");
    left.erase("vq_ext_temp_0/ok.txt_________");
    left.erase("vq_ext_temp_0.lck");
    EXPECT_TRUE(left.empty());
}

TEST(Faults, ProgramThatCannotBeStartedIsReportedInTheExitCode) {
    testsupport::ScratchFolder scratch;
    const std::string root = scratch / "t";
    ASSERT_TRUE(CZipArchive::ForceFolder(root));
    RunEnvironment environment(root);
    CSFEFileExtractor run(hostiletest::Fixture("notprogram.exe"));
    run.targetRoot = environment.targetRoot;
    const int exitCode = run.ExtractAndRun();
    EXPECT_NE(0, exitCode);
    EXPECT_NE(kExitFileCorrupt, exitCode);
    EXPECT_NE(kExitProgramNotFound, exitCode);
    EXPECT_TRUE(environment.Shown().empty());
    EXPECT_TRUE(LeftBehind(root).empty());
}

TEST(Faults, ExtractionFolderThatCannotBeMadeLeavesNothing) {
    testsupport::ScratchFolder scratch;
    // A file stands where the target folder would be, so no folder can be made below it (this
    // holds for root too, unlike a folder without write permission).
    testsupport::WriteWholeFile(scratch / "t", "a file\n");
    RunEnvironment environment(scratch / "t");
    CSFEFileExtractor run(hostiletest::Fixture("dotdot.exe"));
    run.targetRoot = environment.targetRoot;
    // The system's own code tells why (a path that is not a folder).
    const int exitCode = run.ExtractAndRun();
    EXPECT_NE(0, exitCode);
    EXPECT_NE(kExitFileCorrupt, exitCode);
    EXPECT_EQ(std::set<std::string>{"t"}, hostiletest::TreeOf(scratch.Path()));
    EXPECT_EQ("a file\n", testsupport::ReadWholeFile(scratch / "t"));
}

#ifndef _WIN32
// A disk that fills up: a small tmpfs, mounted when this test runs as root.
TEST(Faults, DiskFullDuringExtractionLeavesNothingBehind) {
    testsupport::ScratchFolder scratch;
    const std::string root = scratch / "t";
    ASSERT_TRUE(CZipArchive::ForceFolder(root));
    const std::string mount = "mount -t tmpfs -o size=128k sfx-full '" + root + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "cannot mount a tmpfs (not root?)";
    struct Unmount {
        std::string command;
        ~Unmount() { (void)std::system(command.c_str()); }
    } unmount{"umount '" + root + "'"};
    RunEnvironment environment(root);
    CSFEFileExtractor run(hostiletest::Fixture("big.exe"));
    run.targetRoot = environment.targetRoot;
    EXPECT_EQ(ENOSPC, run.ExtractAndRun());  // the system's code for a full disk
    EXPECT_TRUE(LeftBehind(root).empty());
    // The disk was really full: the big entry was not written whole. Written ahead of the small
    // entry before it, it may have taken the space that entry then lacked; the run then ended
    // there and removed the big one as never reached.
    const std::filesystem::path big =
        std::filesystem::u8path(root) / "vq_ext_temp_0" / "big.bin________";
    std::error_code error;
    const std::uintmax_t bigBytes = std::filesystem::file_size(big, error);
    EXPECT_TRUE(error ? !std::filesystem::exists(big) : bigBytes < 512u * 1024u);
}
#endif

}  // namespace
