// Packages made by CreatePackage, read back through the launcher's reader on this platform
// (natively and under Wine): configuration, password, entries, and the refusals.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/TestSupport.h"
#include "platform/FileSystem.h"
#include "tools/cli/VerifyCommand.h"
#include "tools/common/ToolException.h"
#include "tools/pack/CreatePackage.h"
#include "tools/read/PackageView.h"
#include "zip/archive/ZipArchive.h"

namespace {

using testsupport::ScratchFolder;

// Builds self-extracting packages with CreatePackage from a scratch source tree and reads them
// back through ReadPackageView, the CZipArchive reader and VerifyPackage. The CreateRoundTrip
// fixture writes a 100000-byte a.txt and sub/prog.exe and points the options at a small stub
// fixture. Its tests check that the title, run path, password flag and entries come back, and that
// a refused create leaves no file. PooledTree records every file it writes in files, then packs
// with various worker counts, encryption and levels through Pack. ExpectReadsBack extracts every
// entry and compares each recorded file byte for byte.
class CreateRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteWholeFile(source / "a.txt", std::string(100000, 'a'));
        platform::MakeFolder(source / "sub");
        testsupport::WriteWholeFile(testsupport::Join(source / "sub", "prog.exe"), "program");
        options.stubPath = testsupport::FixturePath(testsupport::Join("sfxpack", "stub-small.exe"));
        // The package goes into scratch, a folder apart from source, so it is not under the tree
        // being packed.
        options.outPath = scratch / "package.exe";
        options.sourceFolder = source.Path();
    }
    ScratchFolder scratch, source;
    sfxpack::CreateOptions options;
};

TEST_F(CreateRoundTrip, ProtectedPackageReadsBackAsTheLauncherReadsIt) {
    options.encrypt = true;
    // The run path is given with a forward slash; the view reports it with a backslash.
    options.run = "sub/prog.exe";
    // The '<' must pass through the XML configuration block and come back unescaped.
    options.title = "Setup <1>";
    sfxpack::CreateResult result = sfxpack::CreatePackage(options);
    // Two files give two entries; the folder sub, which holds a file, adds no entry of its own.
    EXPECT_EQ(result.entryCount, 2u);

    sfxpack::PackageView view = sfxpack::ReadPackageView(options.outPath);
    ASSERT_TRUE(view.markerOffset.has_value());
    EXPECT_EQ(*view.markerOffset, 100000u);
    EXPECT_TRUE(view.wellFormed);
    EXPECT_EQ(view.title, "Setup <1>");
    EXPECT_EQ(view.run, "sub\\prog.exe");
    EXPECT_EQ(view.usePw, 1);
    ASSERT_TRUE(view.pid.has_value());
    // The pid generated by CreatePackage and returned in result must be the one stored in the
    // package.
    EXPECT_EQ(*view.pid, result.pid);
    ASSERT_TRUE(view.password.has_value());

    CZipArchive archive;
    archive.OpenArchive(options.outPath);
    // The zip reader and the package view must agree on where the archive starts after the stub.
    EXPECT_EQ(archive.GetBytesBeforeArchive(), view.archiveOffset);
    ASSERT_EQ(archive.GetEntryCount(), 2);
    // Without the password the reader refuses; with it the entry comes out whole.
    EXPECT_THROW(archive.ExtractEntry(0, scratch / "nopw"), CZipException);
    ASSERT_TRUE(archive.SetArchivePassword(view.password->c_str()));
    EXPECT_TRUE(archive.ExtractEntry(0, scratch / "out"));
    EXPECT_EQ(testsupport::ReadWholeFile(testsupport::Join(scratch / "out", "a.txt")),
              std::string(100000, 'a'));
    archive.CloseArchive();
    // VerifyPackage returns 0 for a package it accepts.
    EXPECT_EQ(sfxpack::VerifyPackage(options.outPath), 0);
}

TEST_F(CreateRoundTrip, RefusalLeavesNoFileBehind) {
    // The run target is absent from the source tree, so CreatePackage throws before any output
    // survives.
    options.run = "missing.exe";
    EXPECT_THROW(sfxpack::CreatePackage(options), CToolException);
    EXPECT_FALSE(testsupport::Exists(options.outPath));
}

// A tree of many entries for the compressing pool: text of many sizes (several entries at once
// in flight), incompressible bytes (stored), empty files, an empty folder, a file of one byte.
class PooledTree : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed gives the same tree on each run, so packages built with different worker
        // counts see identical input.
        std::mt19937 random(25);
        platform::MakeFolder(source / "text");
        platform::MakeFolder(source / "noise");
        platform::MakeFolder(source / "empty folder");
        for (int i = 0; i < 40; ++i) {
            std::string text;
            // Sizes grow quadratically: i = 0 gives 1 byte, i = 1 gives 998 and i = 39 gives 1 +
            // 1521 * 997 = 1516438.
            const std::size_t size = 1 + static_cast<std::size_t>(i) * i * 997;
            while (text.size() < size)
                text += "line " + std::to_string(random() % 5000) + " of entry " +
                        std::to_string(i) + "\n";
            // The loop overshoots by up to one line, and resize cuts the text to exactly size
            // bytes.
            text.resize(size);
            AddFile("text/t" + std::to_string(i) + ".txt", text);
        }
        for (int i = 0; i < 6; ++i) {
            // Six noise files run from 300000 bytes (i = 0) to 650005 bytes (i = 5).
            std::string noise(static_cast<std::size_t>(300000 + i * 70001), '\0');
            for (char& c : noise) c = static_cast<char>(random());
            AddFile("noise/n" + std::to_string(i) + ".bin", noise);
        }
        AddFile("empty-1.txt", "");
        AddFile("empty-2.txt", "");
        AddFile("one.txt", "1");
        options.stubPath = testsupport::FixturePath(testsupport::Join("sfxpack", "stub-small.exe"));
        options.sourceFolder = source.Path();
    }

    // AddFile joins each '/'-separated folder part onto the source path and writes the last part
    // as the file. For example, "text/t3.txt" becomes Join(Join(source, "text"), "t3.txt"). It
    // creates no folders, so SetUp makes text and noise first.
    void AddFile(const std::string& name, const std::string& bytes) {
        std::string path = source.Path();
        std::size_t start = 0;
        for (std::size_t slash; (slash = name.find('/', start)) != std::string::npos;
             start = slash + 1)
            path = testsupport::Join(path, name.substr(start, slash - start));
        testsupport::WriteWholeFile(testsupport::Join(path, name.substr(start)), bytes);
        // The recorded pairs drive both ExpectReadsBack and the byte totals in the progress test.
        files.emplace_back(name, bytes);
    }

    // Pack keeps every other option already set, such as encrypt, level or progress, and changes
    // only the worker count and output path.
    std::string Pack(unsigned workerCount, const std::string& name) {
        options.workerCount = workerCount;
        options.outPath = scratch / name;
        sfxpack::CreatePackage(options);
        return options.outPath;
    }

    // Every file comes back whole through the launcher's reader.
    void ExpectReadsBack(const std::string& package, const char* password) {
        const std::string out = scratch / "out";
        CZipArchive archive;
        archive.OpenArchive(package);
        // 40 text, 6 noise and 3 small files make 49 files, so 50 entries are expected.
        ASSERT_EQ(archive.GetEntryCount(), static_cast<int>(files.size()) + 1);  // + empty folder
        if (password != nullptr) {
            ASSERT_TRUE(archive.SetArchivePassword(password));
        }
        for (int i = 0; i < archive.GetEntryCount(); ++i) ASSERT_TRUE(archive.ExtractEntry(i, out));
        archive.CloseArchive();
        // Each expected path is rebuilt under out with the same splitting that AddFile used under
        // source.
        for (const auto& [name, bytes] : files) {
            std::string path = out;
            std::size_t start = 0;
            for (std::size_t slash; (slash = name.find('/', start)) != std::string::npos;
                 start = slash + 1)
                path = testsupport::Join(path, name.substr(start, slash - start));
            EXPECT_EQ(testsupport::ReadWholeFile(testsupport::Join(path, name.substr(start))),
                      bytes)
                << name;
        }
    }

    ScratchFolder scratch, source;
    sfxpack::CreateOptions options;
    std::vector<std::pair<std::string, std::string>> files;
};

TEST_F(PooledTree, SameTreeGivesTheSameBytesWhateverTheWorkerCount) {
    const std::string one = testsupport::ReadWholeFile(Pack(1, "one.exe"));
    for (unsigned workers : {2u, 3u, 8u}) {
        SCOPED_TRACE(workers);
        // The plain == inside EXPECT_TRUE keeps gtest from printing two multi-megabyte packages on
        // failure. Each pass overwrites many.exe.
        EXPECT_TRUE(testsupport::ReadWholeFile(Pack(workers, "many.exe")) == one);
    }
    // After the loop, options.outPath is the 8-worker many.exe, which equals one.exe if the checks
    // passed.
    ExpectReadsBack(options.outPath, nullptr);
}

TEST_F(PooledTree, EncryptedOnSeveralWorkersReadsBack) {
    options.encrypt = true;
    options.pid = "pooled-tree";
    const std::string package = Pack(4, "encrypted.exe");
    sfxpack::PackageView view = sfxpack::ReadPackageView(package);
    ASSERT_TRUE(view.password.has_value());
    ExpectReadsBack(package, view.password->c_str());
    EXPECT_EQ(sfxpack::VerifyPackage(package), 0);
}

// Levels whose encoders differ (9, zopfli, is left to sfxpack-levels.sh: minutes on this tree):
// the launcher's reader takes each package whole, and each reports every entry once, in order.
TEST_F(PooledTree, EveryLevelReadsBackAndReportsEachEntry) {
    for (int level : {sfxpack::kStoreLevel, sfxpack::kFastestLevel, 5, sfxpack::kDefaultLevel, 8}) {
        SCOPED_TRACE(level);
        std::vector<sfxpack::PackingProgress> reports;
        options.level = level;
        // The callback captures reports by reference and is called once per finished entry.
        options.progress = [&](const sfxpack::PackingProgress& progress) {
            reports.push_back(progress);
        };
        const std::string package = Pack(2, "level" + std::to_string(level) + ".exe");
        ExpectReadsBack(package, nullptr);
        EXPECT_EQ(sfxpack::VerifyPackage(package), 0);

        std::uint64_t treeBytes = 0;
        for (const auto& file : files) treeBytes += file.second.size();
        // One report per entry: 49 files plus the empty folder make 50.
        ASSERT_EQ(reports.size(), files.size() + 1);  // + the empty folder
        for (std::size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].entriesDone, i + 1);
            EXPECT_EQ(reports[i].entryCount, reports.size());
            EXPECT_EQ(reports[i].totalBytes, treeBytes);
            // bytesDone never exceeds the tree total, never decreases, and ends exactly at the
            // total.
            EXPECT_LE(reports[i].bytesDone, treeBytes);
            if (i > 0) {
                EXPECT_GE(reports[i].bytesDone, reports[i - 1].bytesDone);
            }
        }
        EXPECT_EQ(reports.back().bytesDone, treeBytes);
    }
}

TEST_F(PooledTree, LevelOutsideTheScaleIsRefused) {
    // Both -1 and 10 fall outside the level scale. The same outPath is reused, and no file may
    // appear after either refusal.
    for (int level : {-1, 10}) {
        options.level = level;
        options.outPath = scratch / "refused.exe";
        EXPECT_THROW(sfxpack::CreatePackage(options), CToolException) << level;
        EXPECT_FALSE(testsupport::Exists(options.outPath));
    }
}

}  // namespace
