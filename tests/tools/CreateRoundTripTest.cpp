// Packages made by CreatePackage, read back through the launcher's reader on this platform
// (natively and under Wine): configuration, password, entries, and the refusals.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "platform/FileSystem.h"
#include "tools/cli/VerifyCommand.h"
#include "tools/common/ToolException.h"
#include "tools/pack/CreatePackage.h"
#include "tools/read/PackageView.h"
#include "zip/ZipArchive.h"

namespace {

using testsupport::ScratchFolder;

class CreateRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteWholeFile(source / "a.txt", std::string(100000, 'a'));
        platform::MakeFolder(source / "sub");
        testsupport::WriteWholeFile(testsupport::Join(source / "sub", "prog.exe"), "program");
        options.stubPath = testsupport::FixturePath(testsupport::Join("sfxpack", "stub-small.exe"));
        options.outPath = scratch / "package.exe";
        options.sourceFolder = source.Path();
    }
    ScratchFolder scratch, source;
    sfxpack::CreateOptions options;
};

TEST_F(CreateRoundTrip, ProtectedPackageReadsBackAsTheLauncherReadsIt) {
    options.encrypt = true;
    options.run = "sub/prog.exe";
    options.title = "Setup <1>";
    sfxpack::CreateResult result = sfxpack::CreatePackage(options);
    EXPECT_EQ(result.entryCount, 2u);

    sfxpack::PackageView view = sfxpack::ReadPackageView(options.outPath);
    ASSERT_TRUE(view.markerOffset.has_value());
    EXPECT_EQ(*view.markerOffset, 100000u);
    EXPECT_TRUE(view.wellFormed);
    EXPECT_EQ(view.title, "Setup <1>");
    EXPECT_EQ(view.run, "sub\\prog.exe");
    EXPECT_EQ(view.usePw, 1);
    ASSERT_TRUE(view.pid.has_value());
    EXPECT_EQ(*view.pid, result.pid);
    ASSERT_TRUE(view.password.has_value());

    CZipArchive archive;
    archive.OpenArchive(options.outPath);
    EXPECT_EQ(archive.GetBytesBeforeArchive(), view.archiveOffset);
    ASSERT_EQ(archive.GetEntryCount(), 2);
    // Without the password the reader refuses; with it the entry comes out whole.
    EXPECT_THROW(archive.ExtractEntry(0, scratch / "nopw"), CZipException);
    ASSERT_TRUE(archive.SetArchivePassword(view.password->c_str()));
    EXPECT_TRUE(archive.ExtractEntry(0, scratch / "out"));
    EXPECT_EQ(testsupport::ReadWholeFile(testsupport::Join(scratch / "out", "a.txt")),
              std::string(100000, 'a'));
    archive.CloseArchive();
    EXPECT_EQ(sfxpack::VerifyPackage(options.outPath), 0);
}

TEST_F(CreateRoundTrip, RefusalLeavesNoFileBehind) {
    options.run = "missing.exe";
    EXPECT_THROW(sfxpack::CreatePackage(options), CToolException);
    EXPECT_FALSE(testsupport::Exists(options.outPath));
}

}  // namespace
