// Compact packages (sfxpack create --compact): the layout of entries and groups, and packages read
// back through the launcher's reader in and out of order, whole and damaged (natively and under
// Wine).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/FileSystem.h"
#include "tools/cli/VerifyCommand.h"
#include "tools/pack/CompactLayout.h"
#include "tools/pack/CreatePackage.h"
#include "tools/read/PackageView.h"
#include "zip/archive/ZipArchive.h"
#include "zip/engine/ZipScheduler.h"
#include "zip/format/ZipFormat.h"

namespace {

using testsupport::ScratchFolder;

// An entry is a folder when its name ends in '/'. The name must not be empty, since back() on an
// empty string is undefined.
sfxpack::SourceEntry File(const std::string& name, std::uint64_t bytes) {
    sfxpack::SourceEntry entry;
    entry.name = name;
    entry.sizeBytes = bytes;
    entry.isFolder = name.back() == '/';
    return entry;
}

std::vector<std::string> NamesOf(const sfxpack::CompactLayout& layout) {
    std::vector<std::string> names;
    for (const auto& entry : layout.entries) names.push_back(entry.name);
    return names;
}

// The expected order puts the folder and the zero-byte file first, outside any group. Next come
// files with no extension in their last component; the dot of "v.1/" does not count. Then files
// are sorted by extension with case ignored. The six 10-byte files make one group of 60 bytes
// starting at entry 2, since 1000 is never reached.
TEST(CompactLayoutTest, StoredEntriesFirstThenFilesOfOneExtensionTogether) {
    const auto layout = sfxpack::LayOutCompact(
        {File("a/x.dll", 10), File("a/y.TXT", 10), File("b/", 0), File("b/z.DLL", 10),
         File("c/empty.dll", 0), File("noext", 10), File("v.1/readme", 10), File("w.txt", 10)},
        1000);
    EXPECT_EQ(NamesOf(layout),
              (std::vector<std::string>{"b/", "c/empty.dll", "noext", "v.1/readme", "a/x.dll",
                                        "b/z.DLL", "a/y.TXT", "w.txt"}));
    ASSERT_EQ(layout.groups.size(), 1u);
    EXPECT_EQ(layout.groups[0].firstEntry, 2u);
    EXPECT_EQ(layout.groups[0].entryCount, 6u);
    EXPECT_EQ(layout.groups[0].sourceBytes, 60u);
}

TEST(CompactLayoutTest, GroupsCloseOnceTheyHoldTheirBytes) {
    // groupBytes 100: a group closes at its first 100 bytes; a larger file fills one alone.
    const auto layout = sfxpack::LayOutCompact(
        {File("1.a", 60), File("2.a", 30), File("3.a", 10), File("4.a", 500), File("5.a", 1)}, 100);
    // Trace: 60 + 30 + 10 reaches 100 and closes group 0 with three entries. 4.a's 500 bytes close
    // group 1 alone, and 5.a opens group 2 at entry 4.
    ASSERT_EQ(layout.groups.size(), 3u);
    const std::size_t firsts[] = {0, 3, 4}, counts[] = {3, 1, 1};
    for (std::size_t g = 0; g < 3; ++g) {
        EXPECT_EQ(layout.groups[g].firstEntry, firsts[g]) << g;
        EXPECT_EQ(layout.groups[g].entryCount, counts[g]) << g;
    }
    // Zero-byte entries join no group, so a package of only those has none. This call relies on
    // the default group size.
    EXPECT_TRUE(sfxpack::LayOutCompact({File("d/", 0), File("e.txt", 0)}).groups.empty());
}

// A small tree packed compact: text that repeats across files, noise, an empty file and folder.
class CompactPackage : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed keeps the shared text and the noise the same on every run, so the size
        // bound below holds the same way each time.
        std::mt19937 random(35);
        std::string common;
        while (common.size() < 200000)
            common += "shared line " + std::to_string(random() % 97) + "\n";
        // Each file is the shared text from a different 1000-byte offset plus its index, so the
        // files overlap heavily but all differ.
        for (int i = 0; i < 12; ++i)
            AddFile("lib/m" + std::to_string(i) + ".dll",
                    common.substr(static_cast<std::size_t>(i) * 1000) + std::to_string(i));
        std::string noise(150000, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        AddFile("data/noise.bin", noise);
        AddFile("empty.txt", "");
        // The empty folder is the one entry with no element in files.
        platform::MakeFolder(source / "nothing");
        options.stubPath =
            testsupport::FixturePath(testsupport::Join("sfxpack", "stub-current.exe"));
        options.sourceFolder = source.Path();
        options.outPath = scratch / "compact.exe";
        options.compact = true;
    }

    // Makes each parent folder named before a '/', writes the file, and records its name and bytes
    // for Expected.
    void AddFile(const std::string& name, const std::string& bytes) {
        std::string path = source.Path();
        std::size_t start = 0;
        for (std::size_t slash; (slash = name.find('/', start)) != std::string::npos;
             start = slash + 1) {
            path = testsupport::Join(path, name.substr(start, slash - start));
            platform::MakeFolder(path);
        }
        testsupport::WriteWholeFile(testsupport::Join(path, name.substr(start)), bytes);
        files.emplace_back(name, bytes);
    }

    // Entry names may come back with backslashes, so they are turned to '/' before the lookup. An
    // unknown name fails the test and returns empty.
    std::string Expected(std::string name) const {
        std::replace(name.begin(), name.end(), '\\', '/');
        for (const auto& [fileName, bytes] : files)
            if (fileName == name) return bytes;
        ADD_FAILURE() << "no file " << name;
        return {};
    }

    std::string Extracted(const std::string& folder, std::string name) const {
        std::replace(name.begin(), name.end(), '\\', '/');
        std::string path = folder;
        std::size_t start = 0;
        for (std::size_t slash; (slash = name.find('/', start)) != std::string::npos;
             start = slash + 1)
            path = testsupport::Join(path, name.substr(start, slash - start));
        return testsupport::ReadWholeFile(testsupport::Join(path, name.substr(start)));
    }

    // Extracts the entries in the order given, each checked against its source file.
    void ExpectEntriesInOrder(const std::vector<std::uint16_t>& order, const char* password) {
        CZipArchive archive;
        archive.OpenArchive(options.outPath);
        if (password != nullptr) {
            ASSERT_TRUE(archive.SetArchivePassword(password));
        }
        // Each run extracts into its own folder, so a later order never finds files left by an
        // earlier one.
        const std::string out = scratch / ("out" + std::to_string(++runs));
        for (std::uint16_t index : order) {
            CZipFileHeader header;
            ASSERT_TRUE(archive.GetEntryInfo(header, index));
            ASSERT_TRUE(archive.ExtractEntry(index, out)) << index;
            // Folders have no source bytes to compare.
            if (header.IsFolder()) continue;
            EXPECT_EQ(Extracted(out, header.GetEntryName()), Expected(header.GetEntryName()))
                << header.GetEntryName();
        }
        archive.CloseArchive();
    }

    std::vector<std::uint16_t> AllEntries() const {
        // Indexes 0 through files.size(). This matches the entry count the first test asserts.
        std::vector<std::uint16_t> all(files.size() + 1);  // + the empty folder
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint16_t>(i);
        return all;
    }

    ScratchFolder scratch, source;
    sfxpack::CreateOptions options;
    std::vector<std::pair<std::string, std::string>> files;
    int runs = 0;
};

TEST_F(CompactPackage, EntriesAreZstandardInOneGroupAndReadBackInAnyOrder) {
    sfxpack::CreatePackage(options);
    CZipArchive archive;
    archive.OpenArchive(options.outPath);
    ASSERT_EQ(archive.GetEntryCount(), files.size() + 1);
    int zstdEntries = 0;
    for (std::uint16_t i = 0; i < archive.GetEntryCount(); ++i) {
        CZipFileHeader header;
        archive.GetEntryInfo(header, i);
        if (header.method == zipformat::kMethodZstd) ++zstdEntries;
    }
    archive.CloseArchive();
    // Thirteen is the twelve .dll files plus noise.bin. The empty file and the folder are not
    // stored with Zstandard.
    EXPECT_EQ(zstdEntries, 13);
    // The twelve similar files are far smaller together than one of them alone.
    EXPECT_LT(testsupport::ReadWholeFile(options.outPath).size(), 100000u + 150000u + 60000u);

    std::vector<std::uint16_t> order = AllEntries();
    ExpectEntriesInOrder(order, nullptr);
    std::reverse(order.begin(), order.end());
    ExpectEntriesInOrder(order, nullptr);
    // Reads entries out of order and skips some, so an entry of the group is decoded without its
    // predecessors read first.
    ExpectEntriesInOrder({9, 10, 4, 14, 5, 3}, nullptr);
    // Zero is expected for the whole package, and nonzero for the damaged ones below.
    EXPECT_EQ(sfxpack::VerifyPackage(options.outPath), 0);
}

TEST_F(CompactPackage, EncryptedReadsBackThroughTheScheduler) {
    options.encrypt = true;
    options.pid = "compact-tree";
    sfxpack::CreatePackage(options);
    // The password is taken from reading the finished package back, not from the options.
    const sfxpack::PackageView view = sfxpack::ReadPackageView(options.outPath);
    ASSERT_TRUE(view.password.has_value());
    CZipArchive archive;
    archive.OpenArchive(options.outPath);
    // Without the password nothing of a group decodes.
    EXPECT_THROW(archive.ExtractEntry(5, scratch / "nopw"), CZipException);
    archive.CloseArchive();

    archive.OpenArchive(options.outPath);
    const std::string out = scratch / "scheduled";
    {
        // The inner scope destroys the scheduler before CloseArchive.
        CZipScheduler scheduler(archive);
        for (std::uint16_t i = 0; i < archive.GetEntryCount(); ++i) {
            ASSERT_TRUE(archive.SetArchivePassword(view.password->c_str()));
            ASSERT_TRUE(scheduler.ExtractEntry(i, out)) << i;
        }
    }
    archive.CloseArchive();
    for (const auto& [name, bytes] : files) EXPECT_EQ(Extracted(out, name), bytes) << name;
    ExpectEntriesInOrder({8, 2, 14}, view.password->c_str());
}

// Damage made field by field in the package's bytes; every case fails with a damage cause.
TEST_F(CompactPackage, DamagedGroupsFailWithTheirCause) {
    sfxpack::CreatePackage(options);
    const std::string whole = testsupport::ReadWholeFile(options.outPath);
    // The field of group 0, position p, as both headers hold it; the central one comes last.
    auto field = [](std::uint32_t position) {
        return std::string("\x43\x5A\x08\x00\x00\x00\x00\x00", 8) + static_cast<char>(position) +
               std::string(3, '\0');
    };
    struct Damage {
        const char* what;
        std::string (*apply)(std::string bytes, const std::string& from, const std::string& to);
        std::uint32_t from, to;
        std::uint16_t readUpTo;  // extracted in order from entry 0 up to this one
    };
    // rfind takes the last copy, the central header's. An empty result when the field is absent
    // fails the assertion below instead of testing an undamaged package.
    auto replaceLast = [](std::string bytes, const std::string& from, const std::string& to) {
        const std::size_t at = bytes.rfind(from);
        return at == std::string::npos ? std::string() : bytes.replace(at, from.size(), to);
    };
    const Damage cases[] = {
        // position 1 claims 3: the chain does not count up
        {"a position out of sequence", replaceLast, 1, 3, 4},
        // position 5 claims 0: its piece is read as a frame's start, which it is not
        {"a piece taken for a frame's start", replaceLast, 5, 0, 7},
        // position 2 claims 40: beyond its index
        {"a position beyond the entry's index", replaceLast, 2, 40, 4},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // field writes the position into a single byte, so from and to must stay below 256, as all
        // three do.
        const std::string damaged = c.apply(whole, field(c.from), field(c.to));
        ASSERT_FALSE(damaged.empty());
        const std::string path = scratch / "damaged.exe";
        testsupport::WriteWholeFile(path, damaged);
        CZipArchive archive;
        archive.OpenArchive(path);
        int failures = 0;
        // Extraction runs in order from entry 0, so the entries before the damaged one are read
        // first, as a launcher would read them.
        for (std::uint16_t i = 0; i <= c.readUpTo; ++i) {
            try {
                archive.ExtractEntry(i, scratch / "damaged-out");
            } catch (const CZipException& failure) {
                EXPECT_TRUE(failure.cause == CZipException::badZipFile ||
                            failure.cause == CZipException::badCrc)
                    << failure.cause;
                ++failures;
                // Closes the failed entry so the loop can go on to the next one.
                archive.CloseEntry(nullptr, true);
            }
        }
        // afterException closes an archive left in a failed state by the exceptions above.
        archive.CloseArchive(CZipArchive::afterException);
        EXPECT_GT(failures, 0);
        EXPECT_NE(sfxpack::VerifyPackage(path), 0);
    }
    // A byte of the group's middle flipped: that entry or a later one of the group fails.
    std::string flipped = whole;
    // find takes the earlier copy of position 6's field, not the central header's, which comes
    // last.
    const std::size_t middle = whole.find(field(6));
    ASSERT_NE(middle, std::string::npos);
    flipped[middle + 40] = static_cast<char>(flipped[middle + 40] ^ 0x20);
    testsupport::WriteWholeFile(scratch / "flipped.exe", flipped);
    // Only verification is checked here: the flip must be reported even without an extraction.
    EXPECT_NE(sfxpack::VerifyPackage(scratch / "flipped.exe"), 0);
}

}  // namespace
