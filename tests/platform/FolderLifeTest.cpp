// The platform pieces of the extraction folder's life: lock files, private folders, and waiting
// for a program's descendants.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/FolderSecurity.h"
#include "platform/LockFile.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;

TEST(LockFile, OnlyALockNoOneHoldsCanBeRemoved) {
    testsupport::ScratchFolder scratch;
    const std::string path = scratch / "run.lck";
    platform::CLockFile lock;
    ASSERT_EQ(lock.Hold(path), 0u);
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_FALSE(platform::RemoveAbandonedLock(path));
    EXPECT_TRUE(fs::exists(path));

    lock.Release();
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(platform::RemoveAbandonedLock(path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(platform::RemoveAbandonedLock(path));
}

TEST(LockFile, ALockIsReleasedWithItsOwner) {
    testsupport::ScratchFolder scratch;
    const std::string path = scratch / "run.lck";
    {
        platform::CLockFile lock;
        ASSERT_EQ(lock.Hold(path), 0u);
    }
    EXPECT_TRUE(platform::RemoveAbandonedLock(path));
}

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
