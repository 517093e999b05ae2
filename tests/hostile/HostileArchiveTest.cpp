// The archive reader meets hostile archives: it refuses what it must, never writes outside the
// extraction folder and never crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "hostile/HostileSupport.h"
#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipException.h"
#include "zip/engine/ZipScheduler.h"

namespace {

constexpr std::uintmax_t kLargestDeclaredBytes = 65536;

struct ArchiveCase {
    const char* name;
    int openCause;                      // 0 when the archive opens
    std::vector<int> entryCauses;       // per entry: 0 extracted, -2 reported false, else cause
    std::set<std::string> writtenTree;  // what the extraction folder holds afterwards
};

// The cause an entry's extraction raises: 0 when it reports success, -2 when it reports failure.
int ExtractOne(CZipArchive& archive, CZipScheduler& scheduler, std::uint16_t index,
               const std::string& folder) {
    try {
        return scheduler.ExtractEntry(index, folder, true, {}, 65536) ? 0 : -2;
    } catch (const CZipException& error) {
        archive.CloseEntry({}, true);
        return error.cause;
    } catch (const CFileException&) {
        archive.CloseEntry({}, true);
        return -1;
    }
}

class HostileArchive : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(HostileArchive, RefusesAndStaysInsideTheFolder) {
    const ArchiveCase& c = GetParam();
    testsupport::ScratchFolder scratch;
    const std::string folder = testsupport::Join(scratch / "a", "out");
    ASSERT_TRUE(CZipArchive::ForceFolder(folder));

    CZipArchive archive;
    int openCause = 0;
    try {
        archive.OpenArchive(hostiletest::Fixture(std::string(c.name) + ".zip"));
    } catch (const CZipException& error) {
        openCause = error.cause;
    }
    ASSERT_EQ(c.openCause, openCause);
    std::vector<int> causes;
    if (openCause == 0) {
        CZipScheduler scheduler(archive);
        for (std::uint16_t index = 0; index < archive.GetEntryCount(); ++index)
            causes.push_back(ExtractOne(archive, scheduler, index, folder));
        archive.CloseArchive(CZipArchive::afterException);
    }
    EXPECT_EQ(c.entryCauses, causes);
    EXPECT_EQ(c.writtenTree, hostiletest::TreeOf(folder));
    // Only the extraction folder was written to.
    std::set<std::string> outside = hostiletest::TreeOf(scratch.Path());
    for (auto it = outside.begin(); it != outside.end();)
        it = it->rfind("a/out/", 0) == 0 ? outside.erase(it) : std::next(it);
    EXPECT_EQ((std::set<std::string>{"a", "a/out"}), outside);
    // No entry's attributes reached the folder or its parent (a name cut at a NUL could).
    for (const std::string& path : {folder, testsupport::Join(scratch.Path(), "a")}) {
        const auto permissions =
            std::filesystem::status(std::filesystem::u8path(path)).permissions();
        EXPECT_NE(permissions & std::filesystem::perms::owner_write, std::filesystem::perms::none)
            << path;
    }
    // Nothing grows past the largest size any entry declares (the inflating stream included).
    for (const std::string& written : hostiletest::TreeOf(folder)) {
        const auto path = std::filesystem::u8path(folder) / std::filesystem::u8path(written);
        if (std::filesystem::is_regular_file(path)) {
            EXPECT_LE(std::filesystem::file_size(path), kLargestDeclaredBytes) << written;
        }
    }
    for (const std::string& target : hostiletest::AbsoluteTargets())
        EXPECT_FALSE(testsupport::Exists(target)) << target;
}

constexpr int kRefused = CZipException::pathOutsideTarget;

// Absolute, drive and UNC names land below the folder; a colon after the first component, a NUL
// inside a name and a device name are refused. Lying sizes, stored data longer than its size and
// the inflating stream stop at the declared size with a CRC or format error, leaving the partial
// file for the driver's clean-up.
const ArchiveCase kCases[] = {
    {"dotdot",
     0,
     {CZipException::pathOutsideTarget, CZipException::pathOutsideTarget,
      CZipException::pathOutsideTarget, 0},
     {"ok.txt_________"}},
    {"absolute",
     0,
     {0, 0, 0, 0, 0, 0},
     {"drive-x.txt_", "drive-y.txt__", "ok.txt_________", "rootfile.txt__", "srv", "srv/share",
      "srv/share/u.t", "tmp", "tmp/abs-x.txt_"}},
#ifdef _WIN32
    // Windows refuses the characters (a file error).
    {"badchars", 0, {-1, kRefused, kRefused, 0}, {"ok.txt_________"}},
#else
    {"badchars", 0, {0, kRefused, kRefused, 0}, {"a<b>c|d?.txt___", "ok.txt_________"}},
#endif
    {"nulfolder", 0, {kRefused, 0}, {"ok.txt_________"}},
    // con, Con.txt, a/LPT1.log/x, nul., sub\AUX .txt, COM9.tar.gz, prn/; then console.txt,
    // com10, lpt, COM0 and ok, which only look like devices.
    {"devices",
     0,
     {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, 0, 0, 0, 0, 0},
     {"COM0", "com10", "console.txt", "lpt", "ok.txt_________"}},
    {"storedlong0", 0, {CZipException::badZipFile, 0}, {"long.bin_______", "ok.txt_________"}},
    {"storedlong64k", 0, {CZipException::badCrc, 0}, {"long.bin_______", "ok.txt_________"}},
    {"manyentries", CZipException::badZipFile, {}, {}},
    {"sizelarger", 0, {CZipException::badZipFile, 0}, {"ok.txt_________", "sized.txt______"}},
    {"sizesmaller", 0, {CZipException::badCrc, 0}, {"ok.txt_________", "sized.txt______"}},
    {"bomb", 0, {CZipException::badCrc, 0}, {"bomb.bin_______", "ok.txt_________"}},
    {"cdoutside", CZipException::badZipFile, {}, {}},
    {"overlap", CZipException::badZipFile, {}, {}},
};

// Read the way sfxpack verify reads (until nothing comes), in blocks that do and do not divide
// the declared size: the data stops at the size, and closing reports the lie.
TEST(HostileStoredData, LongerThanItsSizeStopsThereAndFailsAtClosing) {
    struct Case {
        const char* archive;
        std::uint32_t declaredBytes;
        int closeCause;
    };
    const Case kStored[] = {
        {"storedlong0.zip", 0, CZipException::badZipFile},
        {"storedlong64k.zip", 65536, CZipException::badCrc},
    };
    for (const Case& c : kStored) {
        for (std::uint32_t blockBytes : {1u, 4096u, 65536u, 100000u}) {
            SCOPED_TRACE(std::string(c.archive) + " in blocks of " + std::to_string(blockBytes));
            CZipArchive archive;
            archive.OpenArchive(hostiletest::Fixture(c.archive));
            ASSERT_TRUE(archive.OpenEntry(0));
            std::vector<char> block(blockBytes);
            std::uint64_t producedBytes = 0;
            while (const std::uint32_t count = archive.ReadEntryData(block.data(), blockBytes))
                producedBytes += count;
            EXPECT_EQ(producedBytes, c.declaredBytes);
            int cause = 0;
            try {
                archive.CloseEntry();
            } catch (const CZipException& error) {
                cause = error.cause;
            }
            EXPECT_EQ(cause, c.closeCause);
            archive.CloseArchive(CZipArchive::afterException);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Archives, HostileArchive, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
