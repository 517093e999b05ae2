// The extraction cache: folder names from the content, the trust judgement, and whole runs that
// fill, reuse, restore, replace and sweep cache folders on a real file system.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "LauncherTestSupport.h"
#include "common/TestSupport.h"
#include "launcher/CacheName.h"
#include "launcher/ExtractionCache.h"
#include "launcher/FolderTrust.h"
#include "launcher/SFEFileExtractor.h"
#include "platform/File.h"
#include "platform/FolderMove.h"
#include "platform/FolderOwnership.h"
#include "platform/SharedLock.h"
#include "zip/archive/ZipArchive.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CorePath;

const char kUser[] = "S-1-5-21-1-2-3-1001";

platform::AccessEntry Allow(const std::string& trustee, std::uint32_t rights) {
    return {trustee, true, rights};
}

// The judgement behind every cache folder that is already there. Wine keeps no access lists on
// folders, so this table is where the Windows rules are tested; natively the mode bits feed it.
TEST(FolderTrust, OnlyTheUsersFolderThatNobodyElseMayChange) {
    const std::uint32_t read = 0x120089;  // FILE_GENERIC_READ | FILE_EXECUTE
    const std::uint32_t full = 0x1F01FF;  // FILE_ALL_ACCESS
    const struct {
        const char* what;
        platform::FolderOwnership ownership;
        bool trusted;
    } cases[] = {
        {"as MakePrivateFolder makes it",
         {kUser, true, {Allow(kUser, full), Allow("S-1-5-18", full), Allow("S-1-5-32-544", full)}},
         true},
        {"others may read", {kUser, true, {Allow(kUser, full), Allow("S-1-1-0", read)}}, true},
        {"creator-owner placeholder", {kUser, true, {Allow("S-1-3-0", 0x10000000)}}, true},
        {"a deny for others", {kUser, true, {{"S-1-1-0", false, full}, Allow(kUser, full)}}, true},
        {"owned by someone else", {"S-1-5-21-1-2-3-1002", true, {Allow(kUser, full)}}, false},
        {"owned by the Administrators group", {"S-1-5-32-544", true, {Allow(kUser, full)}}, false},
        {"no access list at all", {kUser, false, {}}, false},
        {"Everyone may write", {kUser, true, {Allow(kUser, full), Allow("S-1-1-0", 0x2)}}, false},
        {"Users may add folders", {kUser, true, {Allow("S-1-5-32-545", 0x4)}}, false},
        {"Authenticated Users: generic write",
         {kUser, true, {Allow("S-1-5-11", 0x40000000)}},
         false},
        {"another user may change the list", {kUser, true, {Allow("S-1-5-21-9", 0x40000)}}, false},
        {"another user may delete children", {kUser, true, {Allow("S-1-5-21-9", 0x40)}}, false},
        {"an entry of a kind we cannot read", {kUser, true, {Allow("", 0x2)}}, false},
        {"POSIX 0700",
         {"uid:1000", true, {Allow("uid:1000", 2), Allow("gid:1000", 0), Allow("others", 0)}},
         true},
        {"POSIX group-writable",
         {"uid:1000", true, {Allow("uid:1000", 2), Allow("gid:1000", 2)}},
         false},
    };
    for (const auto& c : cases) {
        const bool posix = std::string(c.ownership.owner).compare(0, 4, "uid:") == 0;
        EXPECT_EQ(IsPrivateToUser(c.ownership, posix ? "uid:1000" : kUser), c.trusted) << c.what;
    }
    EXPECT_FALSE(IsPrivateToUser({"", true, {}}, ""));  // a user we could not tell
}

CacheName NameOf(const std::string& archivePath, const std::string& pid) {
    CZipArchive archive;
    archive.OpenArchive(archivePath);
    CacheName name = CacheNameOf(archive, pid);
    archive.CloseArchive();
    return name;
}

// A fixture archive as a cache package holds it, with every entry's digest ("hostile/x.zip" one
// of the hostile set); "raw/x.zip" the archive without digests, as an earlier sfxpack made it.
std::string FixtureArchivePath(const std::string& name) {
    if (name.compare(0, 4, "raw/") == 0)
        return testsupport::Join(testsupport::FixturePath("sfxpack"), name.substr(4));
    std::string digested = testsupport::Join(testsupport::FixturePath("sfxpack"), "digests");
    if (name.compare(0, 8, "hostile/") == 0)
        return testsupport::Join(testsupport::Join(digested, "hostile"), name.substr(8));
    return testsupport::Join(digested, name);
}

TEST(CacheName, FollowsTheContentAndThePackageIdNotTheFile) {
    testsupport::ScratchFolder scratch;
    const std::string copy = scratch / "renamed-copy.zip";
    fs::copy_file(FixtureArchivePath("infozip-plain.zip"), copy);
    const CacheName plain = NameOf(FixtureArchivePath("infozip-plain.zip"), "pid-1");
    EXPECT_EQ(plain.packageTag.size(), 16u);
    EXPECT_EQ(plain.contentTag.size(), 32u);
    // Another file name, the same content: one folder.
    EXPECT_EQ(NameOf(copy, "pid-1").FolderName(), plain.FolderName());
    // Another content of the same package: the same tag, another folder.
    const CacheName other = NameOf(FixtureArchivePath("infozip-protected.zip"), "pid-1");
    EXPECT_EQ(other.packageTag, plain.packageTag);
    EXPECT_NE(other.contentTag, plain.contentTag);
    // Another package with the same content: nothing shared.
    const CacheName foreign = NameOf(copy, "pid-2");
    EXPECT_NE(foreign.packageTag, plain.packageTag);
    EXPECT_NE(foreign.contentTag, plain.contentTag);
}

TEST(CacheName, VersionFolderNames) {
    const std::string tag = "0123abcd", hex = std::string(32, 'f');
    const struct {
        std::string name;
        bool version;
    } cases[] = {
        {tag + "_" + hex, true},
        {tag + "_" + hex + "~3", true},
        {tag + "_" + hex + ".use", false},
        {tag + "_" + hex + ".tmp0011", false},
        {tag + "_" + hex + "~10", false},
        {tag + "_" + std::string(31, 'f'), false},
        {tag + "_" + std::string(32, 'F'), false},
        {"0123abce_" + hex, false},
        {tag + "-" + hex, false},
    };
    for (const auto& c : cases) {
        std::string content;
        EXPECT_EQ(ParseVersionFolderName(c.name, tag, content), c.version) << c.name;
        if (c.version) {
            EXPECT_EQ(content, hex);
        }
    }
}

// Whole runs of cache packages whose program is the recorder, started from the cache folder by a
// relative Run that climbs out of it (the recorder is not in the fixture archives).
class CacheRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(testsupport::BinPath(testsupport::kRecorderProgram),
                      scratch / testsupport::kRecorderProgram);
    }
    void WritePackage(const std::string& archiveName, const std::string& pid = "cache-test-pid",
                      bool usePassword = false) {
        const std::string block =
            "<VQ_ZCD>\r\n<Run>..\\..\\" + std::string(testsupport::kRecorderProgram) +
            "</Run>\r\n<Cache>user</Cache>\r\n<UsePW>" + (usePassword ? "1" : "0") +
            "</UsePW>\r\n<pid>" + pid + "</pid>\r\n</VQ_ZCD>\r\n";
        testsupport::WriteWholeFile(
            packagePath, PackageBytes(100000, static_cast<std::uint32_t>(block.size()), block,
                                      testsupport::ReadWholeFile(FixtureArchivePath(archiveName))));
    }
    int Run(const std::string& archiveName, const std::string& pid = "cache-test-pid",
            bool usePassword = false) {
        WritePackage(archiveName, pid, usePassword);
        CSFEFileExtractor driver(packagePath);
        Prepare(driver);
        return driver.ExtractAndRun();
    }
    // What the launcher would hand the run: this test's base folder and argument vector.
    void Prepare(CSFEFileExtractor& driver) const {
        driver.targetRoot = CorePath(base.string());
        driver.arguments = arguments;
        driver.cacheWaitLimits = waitLimits;
        driver.runsElevated = [elevated = elevated] { return elevated; };
    }
    // Whether the program ran from an ordinary extraction folder, the cache left alone.
    bool RanWithoutTheCache() {
        return fs::exists(record) &&
               RecordedWorkingFolder().find("vq_ext_temp_") != std::string::npos &&
               RecordedWorkingFolder().find("vq_cache") == std::string::npos;
    }
    bool IsCacheComplete() const {
        CSFEFileExtractor driver(packagePath);
        Prepare(driver);
        return driver.IsCacheComplete();
    }
    fs::path Container() const { return base / "vq_cache"; }
    // A base folder one level down, with the recorder there too: Run climbs two folders out of
    // the cache folder and out of an extraction folder alike, one level less deep, so a run
    // without the cache finds the recorder as well.
    void UseBaseOneLevelDown() {
        base = fs::path(scratch.Path()) / "base";
        fs::create_directory(base);
        fs::copy_file(testsupport::BinPath(testsupport::kRecorderProgram),
                      base / testsupport::kRecorderProgram);
    }
    std::vector<std::string> Folders() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(Container()))
            if (item.is_directory()) names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The folder the last run's program ran from, as a host path.
    fs::path RanFromFolder() {
        for (const std::string& name : Folders())
            if (RecordedWorkingFolder() == (Container() / name).string()) return Container() / name;
        ADD_FAILURE() << "the program ran from " << RecordedWorkingFolder();
        return Container() / "missing";
    }
    fs::path OnlyFolder() const {
        const std::vector<std::string> names = Folders();
        EXPECT_EQ(names.size(), 1u);
        return Container() / (names.empty() ? std::string("missing") : names[0]);
    }
    std::string RecordedWorkingFolder() {
        const std::string text = testsupport::ReadWholeFile(record);
        const std::size_t first = text.find('\n');
        return text.substr(first + 1, text.find('\n', first + 1) - first - 1);
    }

    testsupport::ScratchFolder scratch;
    std::string packagePath = scratch / "package.exe";
    std::string record = scratch / "record.txt";
    std::vector<std::string> arguments{"package.exe", record, "5"};
    CacheWaitLimits waitLimits;
    bool elevated = false;  // what the elevation seam reports to the runs
    fs::path base = scratch.Path();
    RecordingLauncherApp app{arguments};
};

TEST_F(CacheRunTest, FillsOnceThenRunsFromTheCacheWithoutExtracting) {
    ASSERT_EQ(Run("infozip-plain.zip"), 5);
    const fs::path folder = OnlyFolder();
    EXPECT_TRUE(fs::is_regular_file(folder / "docs" / "numbers.txt"));
    EXPECT_TRUE(fs::is_directory(folder / "empty"));
    EXPECT_EQ(RecordedWorkingFolder(), folder.string());
    // Nothing is written on the second start: a marker inside the files would be replaced.
    const auto time = fs::last_write_time(folder / "setup.exe");
    testsupport::WriteWholeFile((folder / "setup.exe").string(),
                                std::string(fs::file_size(folder / "setup.exe"), 'M'));
    fs::last_write_time(folder / "setup.exe", time);
    const std::string before = testsupport::ReadWholeFile((folder / "setup.exe").string());
    fs::remove(record);
    ASSERT_EQ(Run("infozip-plain.zip"), 5);
    EXPECT_EQ(Folders().size(), 1u);
    EXPECT_EQ(testsupport::ReadWholeFile((folder / "setup.exe").string()), before);
    EXPECT_TRUE(app.ui.shown.empty());
}

// Start-up shows no popup exactly when the cache is complete; the driver that found it so runs
// the program from it without opening the archive again.
TEST_F(CacheRunTest, OnlyACompleteCacheSkipsThePopup) {
    WritePackage("infozip-plain.zip");
    EXPECT_FALSE(IsCacheComplete());
    ASSERT_EQ(Run("infozip-plain.zip"), 5);
    CSFEFileExtractor complete(packagePath);
    Prepare(complete);
    EXPECT_TRUE(complete.IsCacheComplete());
    fs::remove(record);
    EXPECT_EQ(complete.ExtractAndRun(), 5);
    EXPECT_TRUE(fs::exists(record));
    fs::remove(OnlyFolder() / "readme.txt");
    EXPECT_FALSE(IsCacheComplete());
    // A package without the cache never skips it.
    const std::string block = "<VQ_ZCD><Run>x</Run></VQ_ZCD>";
    testsupport::WriteWholeFile(
        packagePath,
        PackageBytes(100000, static_cast<std::uint32_t>(block.size()), block,
                     testsupport::ReadWholeFile(FixtureArchivePath("infozip-plain.zip"))));
    EXPECT_FALSE(IsCacheComplete());
}

TEST_F(CacheRunTest, MissingTruncatedOrRetimedFilesAreRestoredBeforeTheProgram) {
    ASSERT_EQ(Run("infozip-plain.zip"), 5);
    const fs::path folder = OnlyFolder();
    const std::string numbers = testsupport::ReadWholeFile((folder / "docs/numbers.txt").string());
    const std::string readme = testsupport::ReadWholeFile((folder / "readme.txt").string());
    fs::remove(folder / "docs" / "numbers.txt");
    fs::resize_file(folder / "readme.txt", 3);
    fs::remove(folder / "empty");
    ASSERT_EQ(Run("infozip-plain.zip"), 5);
    EXPECT_EQ(testsupport::ReadWholeFile((folder / "docs/numbers.txt").string()), numbers);
    EXPECT_EQ(testsupport::ReadWholeFile((folder / "readme.txt").string()), readme);
    EXPECT_TRUE(fs::is_directory(folder / "empty"));
    // The same size with another time counts as changed too.
    testsupport::WriteWholeFile((folder / "readme.txt").string(), std::string(readme.size(), 'x'));
    ASSERT_EQ(Run("infozip-plain.zip"), 5);
    EXPECT_EQ(testsupport::ReadWholeFile((folder / "readme.txt").string()), readme);
    // Nothing of the restoring is left beside the folder.
    EXPECT_EQ(Folders().size(), 1u);
}

TEST_F(CacheRunTest, AnInterruptedFillIsNeverTakenForAFolderAndGoesWithTheNextFill) {
    // What a start killed while filling leaves: a half-filled sibling and a free fill lock.
    ASSERT_EQ(Run("infozip-plain.zip"), 5);
    const std::string name = OnlyFolder().filename().string();
    fs::remove_all(Container() / name);
    fs::create_directories(Container() / (name + ".tmp00ff00ff00ff00ff") / "docs");
    testsupport::WriteWholeFile(
        (Container() / (name + ".tmp00ff00ff00ff00ff") / "readme.txt").string(), "half");
    ASSERT_EQ(Run("infozip-plain.zip"), 5);
    EXPECT_EQ(Folders(), std::vector<std::string>{name});
    EXPECT_TRUE(fs::is_regular_file(Container() / name / "setup.exe"));
}

TEST_F(CacheRunTest, ANewContentGetsItsOwnFolderAndTheOldGoesOnceUnused) {
    const char pid[] = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";  // the protected fixture's
    ASSERT_EQ(Run("infozip-plain.zip", pid), 5);
    const std::string old = OnlyFolder().filename().string();
    // A run of the old content still uses it: it stays.
    platform::CSharedLock user;
    ASSERT_EQ(user.TryHold(CorePath((Container() / (old + ".use")).string()),
                           platform::CSharedLock::Mode::shared),
              0u);
    ASSERT_EQ(Run("infozip-protected.zip", pid, true), 5);
    ASSERT_EQ(Folders().size(), 2u);
    EXPECT_TRUE(fs::exists(Container() / old / "empty"));
    user.Release();
    ASSERT_EQ(Run("infozip-protected.zip", pid, true), 5);
    const std::vector<std::string> left = Folders();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0], old);
    EXPECT_EQ(left[0].substr(0, 17), old.substr(0, 17));  // the same package's tag
}

TEST_F(CacheRunTest, ForeignPackagesAndOldVersionsInUseAreNeverTouched) {
    ASSERT_EQ(Run("infozip-plain.zip", "pid-a"), 5);
    const std::string first = OnlyFolder().filename().string();
    platform::CSharedLock user;
    ASSERT_EQ(user.TryHold(CorePath((Container() / (first + ".use")).string()),
                           platform::CSharedLock::Mode::shared),
              0u);
    ASSERT_EQ(Run("infozip-plain.zip", "pid-b"), 5);  // another package: its own tag
    EXPECT_EQ(Folders().size(), 2u);
    user.Release();
}

// Two names that differ only in case beyond ASCII: Windows keeps one file, the later entry's
// bytes under the first entry's name, and every start finds that complete, as a start without
// the cache would run it. (Natively they are two files, each checked by its own name.)
TEST_F(CacheRunTest, NamesThatDifferOnlyInCaseStartOnEveryStart) {
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        fs::remove(record);
        ASSERT_EQ(Run("case-twins.zip"), 5);
        EXPECT_TRUE(fs::exists(record));
        EXPECT_EQ(Folders().size(), 1u);
    }
    const fs::path folder = OnlyFolder();
    EXPECT_EQ(testsupport::ReadWholeFile((folder / fs::u8path(u8"\u00e4.txt")).u8string()),
              "lower case, the later entry: it wins\n");
    EXPECT_TRUE(IsCacheComplete());
}

// A forger's package has the genuine one's id, names, sizes, times and CRCs but other bytes. With
// digests of its own bytes it fills a folder of its own; claiming the genuine one's digests, its
// fill fails the check and leaves nothing: either way the genuine package runs its own bytes.
TEST_F(CacheRunTest, AForgedPackageNeverFillsTheFolderTheGenuineOneRunsFrom) {
    const std::string genuine = testsupport::ReadWholeFile(
        testsupport::Join(testsupport::FixturePath("sfxpack"), "genuine-setup.exe"));
    for (const char* forged : {"forged-honest.zip", "forged-claiming.zip"}) {
        SCOPED_TRACE(forged);
        fs::remove_all(Container());
        fs::remove(record);
        const int forgedCode = Run(forged);
        EXPECT_EQ(forgedCode, std::string(forged) == "forged-honest.zip" ? 5 : 1392);
        fs::remove(record);
        ASSERT_EQ(Run("genuine.zip"), 5);
        const fs::path folder = RanFromFolder();
        EXPECT_EQ(testsupport::ReadWholeFile((folder / "setup.exe").string()), genuine);
        // And again, from the complete folder.
        ASSERT_EQ(Run("genuine.zip"), 5);
        EXPECT_EQ(testsupport::ReadWholeFile((folder / "setup.exe").string()), genuine);
    }
}

// A file changed by a process of the user, its size and time kept: an unelevated start runs it as
// it finds it (the user's own processes could as well change it while it runs), an elevated start
// checks every file's bytes first and restores it; both start the program from the cache.
TEST_F(CacheRunTest, AnElevatedStartRunsOnlyBytesItHasJustChecked) {
    ASSERT_EQ(Run("infozip-plain.zip"), 5);
    const fs::path setup = OnlyFolder() / "setup.exe";
    const std::string genuine = testsupport::ReadWholeFile(setup.string());
    const auto time = fs::last_write_time(setup);
    const std::string changed(genuine.size(), 'M');
    for (const bool elevatedStart : {false, true}) {
        SCOPED_TRACE(elevatedStart ? "elevated" : "unelevated");
        testsupport::WriteWholeFile(setup.string(), changed);
        fs::last_write_time(setup, time);
        elevated = elevatedStart;
        EXPECT_EQ(IsCacheComplete(), !elevatedStart);
        fs::remove(record);
        ASSERT_EQ(Run("infozip-plain.zip"), 5);
        EXPECT_EQ(RecordedWorkingFolder(), OnlyFolder().string());
        EXPECT_EQ(testsupport::ReadWholeFile(setup.string()), elevatedStart ? genuine : changed);
    }
}

// A cache package without digests (an earlier sfxpack's) runs as a package without the cache.
TEST_F(CacheRunTest, APackageWithoutDigestsRunsWithoutTheCache) {
    UseBaseOneLevelDown();
    EXPECT_EQ(Run("raw/infozip-plain.zip"), 5);
    EXPECT_TRUE(RanWithoutTheCache());
    EXPECT_FALSE(fs::exists(Container()));
    EXPECT_FALSE(IsCacheComplete());
}

// Packages without an id share one tag, so none can tell its own older folders from another's:
// none sweeps, and each keeps its folder while the other runs.
TEST_F(CacheRunTest, PackagesWithoutAnIdNeverSweepEachOther) {
    ASSERT_EQ(Run("infozip-plain.zip", ""), 5);
    const std::string first = OnlyFolder().filename().string();
    ASSERT_EQ(Run("hostile/absolute.zip", ""), 5);
    ASSERT_EQ(Folders().size(), 2u);
    const auto filled = fs::last_write_time(Container() / first);
    ASSERT_EQ(Run("infozip-plain.zip", ""), 5);
    EXPECT_EQ(Folders().size(), 2u);
    // The first package's folder was used again, not extracted anew.
    EXPECT_EQ(fs::last_write_time(Container() / first), filled);
}

// Names are guarded as in every extraction, and a damaged entry ends the run: 1392, no program,
// no folder in place, nothing written beside the container.
TEST_F(CacheRunTest, RefusedNamesAndDamagedEntriesEndTheFillWithNothingInPlace) {
    for (const char* archive : {"hostile/dotdot.zip", "hostile/devices.zip", "hostile/absolute.zip",
                                "hostile/sizelarger.zip"}) {
        SCOPED_TRACE(archive);
        const int code = Run(archive);
        if (std::string(archive) == "hostile/absolute.zip") {
            // Absolute names lose their prefix and land inside: a complete folder.
            EXPECT_EQ(code, 5);
            fs::remove_all(Container());
            fs::remove(record);
            continue;
        }
        EXPECT_EQ(code, 1392);
        EXPECT_FALSE(fs::exists(record));
        for (const auto& item : fs::directory_iterator(Container()))
            EXPECT_FALSE(item.is_directory()) << item.path();
        std::vector<std::string> beside;
        for (const auto& item : fs::directory_iterator(scratch.Path()))
            beside.push_back(item.path().filename().string());
        std::sort(beside.begin(), beside.end());
        EXPECT_EQ(beside, (std::vector<std::string>{"package.exe", testsupport::kRecorderProgram,
                                                    "vq_cache"}));
    }
}

// A lock that cannot be had is waited for only while a live holder keeps it, and only for a
// while; whatever else keeps it (a folder in its place) runs the package without the cache.
TEST_F(CacheRunTest, ALockThatCannotBeHadRunsThePackageWithoutTheCache) {
    UseBaseOneLevelDown();
    ASSERT_EQ(Run("infozip-plain.zip"), 5);
    const std::string name = OnlyFolder().filename().string();
    const std::string useLock = CorePath((Container() / (name + ".use")).string());
    const std::string fillLock = CorePath((Container() / (name + ".fill")).string());
    waitLimits = {3, 3};
    {
        SCOPED_TRACE("a sweep that never lets go of the use lock");
        platform::CSharedLock sweep;
        ASSERT_EQ(sweep.TryHold(useLock, platform::CSharedLock::Mode::alone), 0u);
        fs::remove(record);
        EXPECT_EQ(Run("infozip-plain.zip"), 5);
        EXPECT_TRUE(RanWithoutTheCache());
    }
    {
        SCOPED_TRACE("a filler that never ends");
        fs::remove_all(Container() / name);
        platform::CSharedLock filler;
        ASSERT_EQ(filler.TryHold(fillLock, platform::CSharedLock::Mode::alone), 0u);
        fs::remove(record);
        EXPECT_EQ(Run("infozip-plain.zip"), 5);
        EXPECT_TRUE(RanWithoutTheCache());
        EXPECT_FALSE(fs::exists(Container() / name));
    }
    {
        SCOPED_TRACE("a folder in the use lock's place");
        waitLimits = {};  // no wait may be needed for it to give up
        fs::remove(Container() / (name + ".use"));
        fs::create_directory(Container() / (name + ".use"));
        fs::remove(record);
        EXPECT_EQ(Run("infozip-plain.zip"), 5);
        EXPECT_TRUE(RanWithoutTheCache());
    }
    // Nothing of the runs without the cache is left behind.
    for (const auto& item : fs::directory_iterator(base))
        EXPECT_EQ(item.path().filename().string().find("vq_ext_temp_"), std::string::npos);
}

// Names planted where every container would go (files, so that no access list is needed to
// tell): the package runs without the cache instead of failing.
TEST_F(CacheRunTest, PlantedContainersRunThePackageWithoutTheCache) {
    UseBaseOneLevelDown();
    testsupport::WriteWholeFile((base / "vq_cache").string(), "planted");
    for (int number = 1; number <= 9; ++number)
        testsupport::WriteWholeFile((base / ("vq_cache~" + std::to_string(number))).string(),
                                    "planted");
    EXPECT_EQ(Run("infozip-plain.zip"), 5);
    EXPECT_TRUE(RanWithoutTheCache());
}

// A move of the filled folder that fails for a moment (a scanner holding a file just written) is
// tried again; one that never succeeds gives up and leaves nothing in place.
TEST(ExtractionCache, PlacingTheFilledFolderIsTriedAgainThenGivenUp) {
    testsupport::ScratchFolder scratch;
    const std::string base = CorePath(scratch.Path());
    for (const int failures : {2, 1000}) {
        SCOPED_TRACE(failures);
        std::uint32_t error = 0;
        const std::string container = OpenCacheContainer(base, error);
        ASSERT_FALSE(container.empty()) << error;
        CExtractionCache cache(container, {"0123abcd", std::string(32, 'a')}, [] { return true; });
        int moves = 0;
        cache.SetFolderMove([&moves, failures](const std::string& from, const std::string& to) {
            return ++moves > failures && platform::MoveFolderNoReplace(from, to);
        });
        ASSERT_EQ(cache.Open(), 0u);
        ASSERT_EQ(cache.BeginFill(), 0u);
        CFile(cache.FillFolder() + "\\a.txt", CFile::modeCreate | CFile::modeReadWrite)
            .Write("a", 1);
        const std::uint32_t placed = cache.PlaceFilledFolder();
        cache.EndFill();
        if (failures == 2) {
            EXPECT_EQ(placed, 0u);
            EXPECT_EQ(moves, 3);
            EXPECT_TRUE(cache.IsFilled());
        } else {
            EXPECT_NE(placed, 0u);
            EXPECT_GT(moves, 1);
            EXPECT_FALSE(cache.IsFilled());
        }
        cache.Close();
        fs::remove_all(fs::path(scratch.Path()) / "vq_cache");
    }
}

#ifndef _WIN32
// Natively the mode bits are the access list: a folder others may write is passed over for a
// fresh one beside it and never touched.
TEST_F(CacheRunTest, AFolderOthersMayWriteIsNotUsed) {
    ASSERT_EQ(Run("infozip-plain.zip"), 5);
    const fs::path folder = OnlyFolder();
    fs::permissions(folder, fs::perms::group_write, fs::perm_options::add);
    fs::remove(record);
    ASSERT_EQ(Run("infozip-plain.zip"), 5);
    EXPECT_EQ(Folders(), (std::vector<std::string>{folder.filename().string(),
                                                   folder.filename().string() + "~1"}));
    EXPECT_EQ(RecordedWorkingFolder(), folder.string() + "~1");
    EXPECT_TRUE(fs::exists(folder / "setup.exe"));
}
#endif

}  // namespace
