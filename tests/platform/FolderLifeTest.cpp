// The platform pieces of the extraction folder's life: lock files, whole-or-nothing tree removal,
// private folders, and waiting for a program's descendants.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/FolderSecurity.h"
#include "platform/LockFile.h"
#include "platform/Process.h"
#include "platform/SharedLock.h"
#include "platform/UnusedTree.h"

namespace {

namespace fs = std::filesystem;

TEST(LockFile, OnlyALockNoOneHoldsCanBeTakenOverOrRemoved) {
    testsupport::ScratchFolder scratch;
    const std::string path = scratch / "run.lck";
    platform::CLockFile lock;
    ASSERT_EQ(lock.Create(path), 0u);
    EXPECT_TRUE(lock.IsHeld());
    // A lock is created, never adopted: the path is taken now.
    platform::CLockFile rival;
    EXPECT_NE(rival.Create(path), 0u);
    EXPECT_NE(rival.TakeOver(path), 0u);
    EXPECT_FALSE(platform::RemoveAbandonedLock(path));
    EXPECT_TRUE(fs::exists(path));

    lock.Release();
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_TRUE(fs::exists(path));
    ASSERT_EQ(rival.TakeOver(path), 0u);
    EXPECT_FALSE(platform::RemoveAbandonedLock(path));
    EXPECT_TRUE(rival.Remove());
    EXPECT_FALSE(rival.IsHeld());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(platform::RemoveAbandonedLock(path));
    EXPECT_NE(rival.TakeOver(path), 0u);
}

TEST(LockFile, ALockIsReleasedWithItsOwner) {
    testsupport::ScratchFolder scratch;
    const std::string path = scratch / "run.lck";
    {
        platform::CLockFile lock;
        ASSERT_EQ(lock.Create(path), 0u);
    }
    EXPECT_TRUE(platform::RemoveAbandonedLock(path));
}

TEST(LockFile, FoldersAndLinksAreNeverTakenOver) {
    testsupport::ScratchFolder scratch;
    fs::create_directory(scratch / "folder.lck");
    platform::CLockFile lock;
    EXPECT_NE(lock.TakeOver(scratch / "folder.lck"), 0u);
    EXPECT_TRUE(fs::is_directory(scratch / "folder.lck"));
#ifndef _WIN32
    testsupport::WriteWholeFile(scratch / "target", "keep");
    fs::create_symlink(scratch / "target", scratch / "link.lck");
    EXPECT_NE(lock.TakeOver(scratch / "link.lck"), 0u);
    EXPECT_TRUE(fs::exists(scratch / "target"));
#endif
}

// A rival that finds the lock at its path while its maker is making it must never get it: the
// lock appears there already held, not first created and then locked.
TEST(LockFile, NoOneFindsALockUnheldWhileItIsMade) {
    testsupport::ScratchFolder scratch;
    const std::string path = scratch / "run.lck";
    std::atomic<bool> making{true};
    std::atomic<int> takenFromItsMaker{0};
    std::thread rival([&] {
        while (making) {
            platform::CLockFile lock;
            if (lock.TakeOver(path) == 0) ++takenFromItsMaker;
        }
    });
    int failedMakes = 0;
    for (int round = 0; round < 3000; ++round) {
        platform::CLockFile lock;
        if (lock.Create(path) != 0) {
            ++failedMakes;
            platform::RemoveAbandonedLock(path);
            continue;
        }
        EXPECT_TRUE(lock.Remove());
    }
    making = false;
    rival.join();
    EXPECT_EQ(takenFromItsMaker, 0);
    EXPECT_EQ(failedMakes, 0);
}

#ifdef _WIN32
namespace {

bool AppearsSoon(const std::string& path) {
    for (int attempt = 0; attempt < 1200 && !testsupport::Exists(path); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return testsupport::Exists(path);
}

}  // namespace

// The lock handed to a program says that the program lives: a child it starts with every
// inheritable handle (as a setup starts its installer) does not keep it once the program ended,
// so its name is free again while the child runs on.
TEST(LockFile, TheChildrenOfTheProgramHandedALockDoNotKeepIt) {
    testsupport::ScratchFolder scratch;
    const std::string path = scratch / "run.lck";
    platform::CLockFile lock;
    ASSERT_EQ(lock.Create(path), 0u);
    platform::CProcess process;
    process.ShareLock(lock);
    const std::string release = scratch / "release", done = scratch / "done";
    const std::string command = "\"" + testsupport::BinPath("handoff.exe") +
                                "\" --inherit-handles --started=" + (scratch / "started") +
                                " --release=" + release + " --done=" + done;
    ASSERT_EQ(process.Start(command, scratch.Path(), platform::kShowHide), 0u);
    process.WaitDispatchingMessages();  // the program hands off and ends at once
    ASSERT_TRUE(AppearsSoon(scratch / "started"));
    lock.Release();
    EXPECT_TRUE(platform::RemoveAbandonedLock(path));
    testsupport::WriteWholeFile(release, "");
    EXPECT_TRUE(AppearsSoon(done));
}
#endif

#ifndef _WIN32
namespace {

// Starts a program that runs until the file release appears, handed lock.
void StartProgramWaitingFor(platform::CProcess& process, const platform::IShareableLock& lock,
                            const std::string& release) {
    process.ShareLock(lock);
    const std::string command =
        "/bin/sh -c \"while [ ! -e '" + release + "' ]; do sleep 0.05; done\"";
    ASSERT_EQ(process.Start(command, "", platform::kShowHide), 0u);
}

}  // namespace

// The Windows side (a handle copied into the program) is shown end to end under Wine
// (tests/e2e/folder_life_e2e.py).
TEST(LockFile, ALockSharedWithAProgramStaysHeldWhileTheProgramRuns) {
    testsupport::ScratchFolder scratch;
    const std::string path = scratch / "run.lck";
    const std::string release = scratch / "release";
    platform::CLockFile lock;
    ASSERT_EQ(lock.Create(path), 0u);
    platform::CProcess process;
    StartProgramWaitingFor(process, lock, release);
    if (HasFatalFailure()) return;
    lock.Release();
    EXPECT_FALSE(platform::RemoveAbandonedLock(path));
    testsupport::WriteWholeFile(release, "");
    process.WaitDispatchingMessages();
    EXPECT_TRUE(platform::RemoveAbandonedLock(path));
}

// A cache folder's use lock, held shared by the run and given to its program, keeps a sweep (the
// sole holder) out until the program ends, though the run let go first.
TEST(SharedLock, AHoldSharedWithAProgramKeepsASoleHolderOutWhileTheProgramRuns) {
    testsupport::ScratchFolder scratch;
    const std::string path = scratch / "folder.use";
    const std::string release = scratch / "release";
    platform::CSharedLock lock;
    ASSERT_EQ(lock.TryHold(path, platform::CSharedLock::Mode::shared), 0u);
    platform::CProcess process;
    StartProgramWaitingFor(process, lock, release);
    if (HasFatalFailure()) return;
    lock.Release();
    platform::CSharedLock sweep;
    EXPECT_EQ(sweep.TryHold(path, platform::CSharedLock::Mode::alone), platform::kLockBusy);
    testsupport::WriteWholeFile(release, "");
    process.WaitDispatchingMessages();
    EXPECT_EQ(sweep.TryHold(path, platform::CSharedLock::Mode::alone), 0u);
}
#endif

// A folder tree goes whole: nested folders, a read-only file, a hidden one.
TEST(UnusedTree, RemovesAFolderNobodyUsesWhole) {
    testsupport::ScratchFolder scratch;
    const std::string root = scratch / "tree";
    fs::create_directories(fs::path(root) / "a" / "b");
    fs::create_directories(fs::path(root) / "empty");
    testsupport::WriteWholeFile(root + "/a/b/deep.txt", "deep");
    testsupport::WriteWholeFile(root + "/top.txt", "top");
    testsupport::WriteWholeFile(root + "/a/readonly.txt", "ro");
    platform::WriteAttributes(testsupport::CorePath(root + "/a/readonly.txt"),
                              platform::kAttributeReadOnly);
    EXPECT_TRUE(platform::RemoveUnusedTree(testsupport::CorePath(root)));
    EXPECT_FALSE(fs::exists(root));
    EXPECT_FALSE(platform::RemoveUnusedTree(testsupport::CorePath(root)));
}

// Between listing a folder and opening what it listed, a folder of the tree is swapped for a link
// to a victim's folder (as another user of a shared base folder could, timed by an opportunistic
// lock), or for another folder: the link is removed as a link, the other folder is never taken
// for the listed one, and the victim's files are never touched.
TEST(UnusedTree, AFolderSwappedAfterTheListingNeverLeadsOutside) {
    const struct {
        const char* swappedAfter;  // the folder whose listing the swap follows
        bool link;                 // a link to the victim, else a fresh folder
    } cases[] = {{"tree", true}, {"tree", false}, {"sub", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.swappedAfter) + (c.link ? ", a link" : ", a folder"));
        testsupport::ScratchFolder scratch;
        const fs::path root = fs::path(scratch.Path()) / "tree";
        const fs::path victim = fs::path(scratch.Path()) / "victim";
        fs::create_directories(root / "sub");
        fs::create_directories(victim);
        testsupport::WriteWholeFile((root / "sub" / "a.txt").string(), "a");
        testsupport::WriteWholeFile((victim / "a.txt").string(), "victim's");
        bool swapped = false;
        std::string swapFailure;
        const bool removed = platform::RemoveUnusedTree(
            testsupport::CorePath(root.string()), [&](const std::string& listed) {
                const std::string name = listed.substr(listed.find_last_of('\\') + 1);
                if (swapped || name != c.swappedAfter) return;
                std::error_code error;
                fs::rename(root / "sub", root / "moved", error);
                if (!error && c.link) fs::create_directory_symlink(victim, root / "sub", error);
                if (!error && !c.link) fs::create_directory(root / "sub", error);
                if (error) swapFailure = error.message();
                swapped = !error;
            });
        EXPECT_EQ(testsupport::ReadWholeFile((victim / "a.txt").string()), "victim's");
        if (!swapped) {
            // Windows holds a listed folder exclusively, so nothing below it can be swapped, and
            // Wine's runtime makes no links: only those swaps may fail.
#ifdef _WIN32
            EXPECT_TRUE(c.link || std::string(c.swappedAfter) == "sub") << swapFailure;
#else
            ADD_FAILURE() << swapFailure;
#endif
            continue;
        }
        EXPECT_FALSE(removed);  // what was moved aside stays
        EXPECT_TRUE(fs::exists(root / "moved"));
    }
}

#ifdef _WIN32
// POSIX cannot tell a file in use; Windows (and Wine) can, so a tree in use stays whole.
TEST(UnusedTree, AFileInUseAnywhereKeepsTheWholeTree) {
    testsupport::ScratchFolder scratch;
    const std::string root = scratch / "tree";
    fs::create_directories(fs::path(root) / "sub");
    const std::vector<std::string> files = {"/first.txt", "/sub/held.txt", "/sub/readonly.txt",
                                            "/zlast.txt"};
    for (const std::string& file : files) testsupport::WriteWholeFile(root + file, file);
    platform::WriteAttributes(root + "/sub/readonly.txt", platform::kAttributeReadOnly);
    for (const unsigned sharing : {CFile::shareDenyWrite, CFile::shareDenyNone}) {
        {
            // Held as .NET and PowerShell hold a file they read, then with every sharing.
            CFile held(root + "/sub/held.txt", CFile::modeRead | sharing);
            EXPECT_FALSE(platform::RemoveUnusedTree(root));
        }
        for (const std::string& file : files)
            EXPECT_EQ(testsupport::ReadWholeFile(root + file), file) << sharing;
        EXPECT_EQ(
            platform::ReadAttributes(root + "/sub/readonly.txt") & platform::kAttributeReadOnly,
            platform::kAttributeReadOnly);
    }
    EXPECT_TRUE(platform::RemoveUnusedTree(root));
    EXPECT_FALSE(fs::exists(root));
}
#endif

std::vector<std::string> PrivateTrustees() {
#ifdef _WIN32
    return {platform::CurrentUserSid(), "S-1-5-18", "S-1-5-32-544"};
#else
    return {platform::CurrentUserSid()};
#endif
}

TEST(PrivateFolder, DescriptorAllowsTheUserSystemAndAdministratorsOnlyAndInheritsNothing) {
    ASSERT_FALSE(platform::CurrentUserSid().empty());
    platform::FolderAccess access;
    ASSERT_TRUE(platform::DescribePrivateFolderAccess(access));
    EXPECT_FALSE(access.inheritsFromParent);
    EXPECT_EQ(access.allowed, PrivateTrustees());
}

TEST(PrivateFolder, FolderIsMadeOnceAndItsAccessListReadsBack) {
    testsupport::ScratchFolder scratch;
    const std::string folder = scratch / "private";
    ASSERT_TRUE(platform::MakePrivateFolder(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(platform::MakePrivateFolder(folder));
    platform::FolderAccess access;
    ASSERT_TRUE(platform::ReadFolderAccess(folder, access));
    const std::vector<std::string> trustees = PrivateTrustees();
    if (access.inheritsFromParent) {
        // Wine keeps no descriptor on folders: it shows one made from the Unix mode it set,
        // which must still allow no one else (no Everyone, no Users).
        for (const std::string& allowed : access.allowed)
            EXPECT_NE(std::find(trustees.begin(), trustees.end(), allowed), trustees.end())
                << allowed;
        return;
    }
    EXPECT_EQ(access.allowed, trustees);
}

#ifndef _WIN32
// The Windows job is shown end to end under Wine (tests/e2e/folder_life_e2e.py).
TEST(ProcessWait, WholeTreeScopeWaitsForAChildThatOutlivesTheProgram) {
    testsupport::ScratchFolder scratch;
    const std::string marker = scratch / "child-done";
    platform::CProcess process;
    const std::string command = "/bin/sh -c \"(sleep 1; echo done > '" + marker + "') & exit 3\"";
    ASSERT_EQ(
        process.Start(command, "", platform::kShowHide, platform::WaitScope::programAndDescendants),
        0u);
    process.WaitDispatchingMessages();
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_EQ(process.ExitCode(), 3u);
}
#endif

}  // namespace
