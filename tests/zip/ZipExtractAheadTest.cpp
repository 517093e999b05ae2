// Entries extracted ahead by the worker threads against the same entries extracted strictly in
// order (a new name equal to the entry's own keeps the scheduler from working ahead): the same
// outcomes, callbacks, blocks and files, whatever the order, stop or damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "platform/FileSystem.h"
#include "zip/ZipTestSupport.h"
#include "zip/archive/ZipArchive.h"
#include "zip/engine/ZipScheduler.h"

using testsupport::ScratchFolder;
using ziptest::CauseOf;
using ziptest::DamagedCopy;
using ziptest::Fixture;
using ziptest::Where;
namespace fs = std::filesystem;

namespace {

// Notes every call with its entry and thread; asks to stop at the advance numbered stopAt.
class RecordingCallback : public CZipActionCallback {
public:
    // The base BeginEntry is called first; the later records take the entry's name from entryName
    // rather than from this argument.
    void BeginEntry(const std::string& name, const std::string& target) override {
        CZipActionCallback::BeginEntry(name, target);
        calls.push_back("begin " + name);
    }
    void EndEntry() override { calls.push_back("end " + entryName); }
    // Each progress report is recorded as the entry name and count. A report made on any thread
    // other than the one that built the callback adds a marker line, so the two runs' call lists
    // differ if one of them reports from a worker. Returning false on the stopAt-th report
    // (counted from 1 across the whole run) asks the extraction to stop; with stopAt 0 the
    // pre-incremented count never matches, so nothing stops.
    bool OnProgress(std::uint32_t n) override {
        calls.push_back(entryName + " " + std::to_string(n));
        if (std::this_thread::get_id() != caller) calls.push_back("on another thread");
        return ++advances != stopAt;
    }
    std::vector<std::string> calls;
    int advances = 0;
    int stopAt = 0;
    // Taken when the callback is constructed, which happens on the test's own thread inside
    // Extract.
    std::thread::id caller = std::this_thread::get_id();
};

// One run's results. The in-order run and the run ahead are compared field by field, with causes
// and return values kept per extraction call in order.
struct Outcomes {
    std::vector<int> causes;
    std::vector<bool> returned;
    std::vector<std::string> calls;
    std::map<std::string, std::string> files;  // relative path: content
};

// Collects every regular file below folder, keyed by its path relative to folder with "/"
// separators, so the two runs' folders compare directly. A missing folder gives an empty map, as
// when no entry produced a file.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(fs::u8path(folder))) return files;
    for (const auto& item : fs::recursive_directory_iterator(fs::u8path(folder)))
        if (item.is_regular_file())
            files[fs::relative(item.path(), fs::u8path(folder)).generic_string()] =
                testsupport::ReadWholeFile(item.path().string());
    return files;
}

// Extracts the entries in order with one reader; ahead false names every entry by its own name.
Outcomes Extract(const std::string& archivePath, const char* password,
                 const std::vector<std::uint16_t>& order, int stopAt, bool ahead,
                 const std::string& folder) {
    Outcomes run;
    // Declared outside the inner block so it outlives the archive and scheduler; the block ends
    // both before the recorded calls and the folder's files are collected.
    RecordingCallback callback;
    callback.stopAt = stopAt;
    {
        CZipArchive archive;
        archive.OpenArchive(archivePath);
        archive.SetActionCallback(&callback);
        CZipScheduler scheduler(archive);
        for (std::uint16_t index : order) {
            // The password is set again before each entry, identically in both runs, so an entry
            // reached after a failure starts from the same state either way.
            EXPECT_TRUE(archive.SetArchivePassword(password));
            CZipFileHeader header;
            archive.GetEntryInfo(header, index);
            // Either name puts the file at the same path; only the empty name leaves the scheduler
            // free to work ahead, so the files written must match between runs.
            const std::string newName = ahead ? std::string() : header.GetEntryName();
            bool returned = false;
            run.causes.push_back(CauseOf(
                [&] { returned = scheduler.ExtractEntry(index, folder, true, newName, 65536); }));
            run.returned.push_back(returned);
            // CauseOf gives 0 when nothing was thrown. After a throw the entry is closed with the
            // second argument true so that the same archive can go on to the next index in the
            // order.
            if (run.causes.back() != 0) archive.CloseEntry({}, true);
        }
        // Closed with afterException because an entry may have thrown during the run.
        archive.CloseArchive(CZipArchive::afterException);
    }
    run.calls = callback.calls;
    run.files = FilesBelow(folder);
    return run;
}

// Takes its argument by value and returns a new vector holding it back to front.
std::vector<std::uint16_t> Reversed(std::vector<std::uint16_t> order) {
    return {order.rbegin(), order.rend()};
}

// What may be done to a copy of the fixture before both runs.
struct Damage {
    // A null entry name means the fixture is used as made and where and offset are ignored.
    const char* entry = nullptr;  // nullptr: the fixture as made
    Where where = Where::data;
    std::uint32_t offset = 0;
};

// The archive a case runs on: the fixture, or its damaged copy in folder.
std::string CaseArchive(const char* fixture, const Damage& damage, const std::string& folder) {
    // A damaged copy is written into the case's scratch folder, so every case damages its own file
    // and the fixture itself is never changed.
    return damage.entry == nullptr
               ? Fixture(fixture)
               : DamagedCopy(fixture, damage.entry, damage.where, damage.offset, folder);
}

// A null password becomes the empty string; the word "wrong" is replaced by
// ziptest::WrongPassword(), so every such case uses the same wrong value.
std::string CasePassword(const char* password) {
    const std::string given = password ? password : "";
    return given == "wrong" ? ziptest::WrongPassword() : given;
}

// The case's order without the indexes the archive does not have.
std::vector<std::uint16_t> ExistingEntries(const std::string& archivePath,
                                           const std::vector<std::uint16_t>& wanted) {
    // Indexes at or past the archive's entry count are dropped, so a shared order list (all8,
    // all10, and so on) can name more entries than a fixture holds. Both runs then use the same
    // filtered order.
    CZipArchive probe;
    probe.OpenArchive(archivePath);
    std::vector<std::uint16_t> order;
    for (std::uint16_t index : wanted)
        if (index < probe.GetEntryCount()) order.push_back(index);
    return order;
}

}  // namespace

TEST(ZipExtractAheadTest, GivesWhatInOrderExtractionGives) {
    const std::vector<std::uint16_t> all8{0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<std::uint16_t> all9{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<std::uint16_t> all10{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<std::uint16_t> all14{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    // stopAt counts progress reports across the whole run, not within one entry, so 16 or 40 can
    // fall in a later entry. The damage offsets are given in bytes, e.g. 2u << 20 is 2 MiB into
    // the entry's data.
    const struct {
        const char* fixture;
        const char* password;
        std::vector<std::uint16_t> order;
        int stopAt;  // 0: no stop
        Damage damage;
        const char* covers;
    } cases[] = {
        {"infozip-enc-mixed.zip", "mixed", all8, 0, {}, "every entry in turn"},
        {"infozip-enc-mixed.zip", "mixed", Reversed(all8), 0, {}, "reversed"},
        {"infozip-enc-mixed.zip", "mixed", {0, 0, 3, 3, 1}, 0, {}, "repeated and skipped"},
        {"infozip-enc-mixed.zip", "mixed", {0, 2, 6}, 0, {}, "skipped: nothing else is left"},
        {"infozip-enc-mixed.zip", "mixed", {0}, 0, {}, "the first only"},
        {"infozip-enc-mixed.zip", "mixed", all8, 40, {}, "stop in an entry done ahead"},
        {"infozip-enc-mixed.zip", "mixed", all8, 16, {}, "stop at an entry's last block"},
        {"infozip-enc-mixed.zip", "mixed", all8, 2, {}, "stop in the first entry"},
        {"7z-enc.zip", "PW", all8, 0, {}, "folders between files"},
        {"7z-enc-large.zip", "PW", {0, 1, 2}, 0, {}, "entries larger than read ahead"},
        {"7z-enc-large.zip", "PW", {0, 1, 2}, 100, {}, "stop in a large entry"},
        {"same-names.zip", nullptr, all9, 0, {}, "names that meet on disk: the later entry wins"},
        {"unicode-names.zip", nullptr, all10, 0, {}, "names beyond ASCII, some meeting on disk"},
        {"unicode-names.zip", nullptr, Reversed(all10), 0, {}, "names beyond ASCII, reversed"},
        {"infozip-enc-mixed.zip", "wrong", all8, 0, {}, "a wrong password fails every entry"},
        {"infozip-enc-many.zip",
         "many",
         all14,
         0,
         {},
         "more entries than lanes, the largest near the end"},
        {"infozip-enc-many.zip",
         "many",
         Reversed(all14),
         0,
         {},
         "more entries than lanes, reversed"},
        {"infozip-enc-many.zip", "many", {0, 5, 13, 2}, 0, {}, "more entries than lanes, skipped"},
        {"infozip-enc-many.zip", "many", all14, 70, {}, "stop while the largest run ahead"},
        {"infozip-enc-many.zip",
         "many",
         all14,
         0,
         {"enc13.dat", Where::data, 2u << 20},
         "damage met ahead in the largest entry, taken first"},
        {"infozip-enc-many.zip",
         "many",
         all14,
         0,
         {"enc00.dat", Where::data, 100},
         "damage met in the first entry, taken last"},
        {"infozip-enc-mixed.zip",
         "mixed",
         all8,
         0,
         {"part5.bin", Where::data, 1000},
         "damage met ahead, in a small entry"},
        {"infozip-enc-mixed.zip",
         "mixed",
         all8,
         0,
         {"part3.bin", Where::data, 4u << 20},
         "damage met ahead, late in a large entry"},
        {"infozip-enc-mixed.zip",
         "mixed",
         all8,
         0,
         {"part6.txt", Where::data, 0},
         "damage met ahead at the start of deflated data"},
        {"7z-enc.zip",
         "PW",
         all8,
         0,
         {"dir\\sub\\nested.txt", Where::compressedSize, 1u << 20},
         "an entry ahead runs past the end of the file"},
        {"infozip-enc-mixed.zip",
         "mixed",
         all8,
         30,
         {"part6.txt", Where::data, 200000},
         "stop before damage met ahead"},
        {"7z-enc-large.zip",
         "PW",
         {0, 1, 2},
         0,
         {"two.bin", Where::data, 3u << 20},
         "damage met late in the longest chain, handed to the worker left without work"},
    };
    // Each case gets a fresh scratch folder holding its archive and two sibling target folders,
    // "in-order" and "ahead", so neither run sees the other's files.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + ": " + c.covers);
        ScratchFolder scratch;
        const std::string archive = CaseArchive(c.fixture, c.damage, scratch.Path());
        const std::vector<std::uint16_t> order = ExistingEntries(archive, c.order);
        const std::string password = CasePassword(c.password);
        const Outcomes inOrder =
            Extract(archive, password.c_str(), order, c.stopAt, false, scratch / "in-order");
        const Outcomes ahead =
            Extract(archive, password.c_str(), order, c.stopAt, true, scratch / "ahead");
        // The call lists include any "on another thread" marker, so a progress report made off the
        // caller's thread fails the comparison.
        EXPECT_EQ(ahead.causes, inOrder.causes);
        EXPECT_EQ(ahead.returned, inOrder.returned);
        EXPECT_EQ(ahead.calls, inOrder.calls);
        // The size check together with looking up each in-order file shows that the two maps are
        // equal, while the loop names the file that differs.
        EXPECT_EQ(ahead.files.size(), inOrder.files.size());
        for (const auto& [name, content] : inOrder.files) {
            const auto found = ahead.files.find(name);
            EXPECT_TRUE(found != ahead.files.end() && found->second == content) << name;
        }
        // The damage is met at all (else the case would show nothing).
        if (c.damage.entry != nullptr && c.stopAt == 0) {
            // A damaged case must fail somewhere, either with a cause or with a false return;
            // otherwise the damage was never read and the comparison proved nothing. Cases with a
            // stop are left out because the stop can end the run before the damaged bytes are
            // reached.
            EXPECT_TRUE(std::any_of(inOrder.causes.begin(), inOrder.causes.end(),
                                    [](int cause) { return cause != 0; }) ||
                        std::count(inOrder.returned.begin(), inOrder.returned.end(), false) > 0);
        }
    }
}

namespace {

// One entry's check outcome. Equality over all three fields lets the two vectors of outcomes be
// compared with EXPECT_EQ.
struct Checked {
    int cause = 0;
    int result = 0;
    std::uint64_t producedBytes = 0;
    bool operator==(const Checked& other) const {
        return cause == other.cause && result == other.result &&
               producedBytes == other.producedBytes;
    }
};

// Lets the test framework print each outcome when the two vectors differ.
std::ostream& operator<<(std::ostream& out, const Checked& checked) {
    return out << "{cause " << checked.cause << ", result " << checked.result << ", "
               << checked.producedBytes << " bytes}";
}

// Each entry checked by CheckEntry (with one reader, later entries checked ahead), or read to its
// end by a fresh reader of its own.
std::vector<Checked> CheckEntries(const std::string& archivePath, const std::string& password,
                                  const std::vector<std::uint16_t>& order, bool ahead) {
    std::vector<Checked> outcomes;
    CZipArchive shared;
    shared.OpenArchive(archivePath);
    CZipScheduler scheduler(shared);
    for (std::uint16_t index : order) {
        CZipArchive fresh;
        // In ahead mode every entry goes through the one shared archive and its scheduler.
        // Otherwise each entry gets a fresh archive that is destroyed at the end of the iteration,
        // so no earlier entry can affect it.
        CZipArchive& archive = ahead ? shared : fresh;
        archive.OpenArchive(archivePath);
        EXPECT_TRUE(archive.SetArchivePassword(password.c_str()));
        Checked checked;
        checked.cause = CauseOf([&] {
            if (ahead) {
                // CheckEntry returns the result and fills in the count of bytes it produced, both
                // compared against the fresh reader's.
                checked.result = scheduler.CheckEntry(index, checked.producedBytes);
                return;
            }
            // If the entry does not open, result and byte count stay 0 and the cause stays 0
            // unless OpenEntry threw.
            if (!archive.OpenEntry(index)) return;
            std::vector<char> buffer(65536);
            // The entry is read in 64 KiB blocks until a read returns 0, summing the bytes.
            // CloseEntry's return value then stands in for the result that CheckEntry reports.
            while (std::uint32_t n = archive.ReadEntryData(buffer.data(), 65536))
                checked.producedBytes += n;
            checked.result = archive.CloseEntry();
        });
        // After a throw the entry is closed with the second argument true, so the shared archive
        // can take the next entry.
        if (checked.cause != 0) archive.CloseEntry({}, true);
        outcomes.push_back(checked);
    }
    return outcomes;
}

}  // namespace

// sfxpack verify's checks: later entries are checked ahead, and each gives what a reader of its
// own gives.
TEST(ZipExtractAheadTest, CheckEntryGivesWhatAFreshReaderGives) {
    const std::vector<std::uint16_t> all8{0, 1, 2, 3, 4, 5, 6, 7};
    const struct {
        const char* fixture;
        const char* password;
        std::vector<std::uint16_t> order;
        Damage damage;
        const char* covers;
    } cases[] = {
        {"infozip-enc-mixed.zip", "mixed", all8, {}, "every entry in turn"},
        {"infozip-enc-mixed.zip", "mixed", Reversed(all8), {}, "reversed"},
        {"infozip-enc-mixed.zip", "mixed", {1, 1, 4}, {}, "repeated and skipped"},
        {"7z-enc.zip", "PW", all8, {}, "folders and an empty file"},
        {"same-names.zip", nullptr, all8, {}, "names that meet on disk are checked ahead too"},
        {"infozip-enc-mixed.zip",
         "mixed",
         all8,
         {"part3.bin", Where::data, 1u << 20},
         "damage met ahead"},
        {"7z-enc.zip",
         "PW",
         all8,
         {"dir\\big.bin", Where::compressedSize, 1u << 20},
         "an entry ahead runs past the end of the file"},
        {"infozip-enc-mixed.zip", "wrong", all8, {}, "a wrong password"},
        {"infozip-enc-many.zip",
         "many",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         {"enc11.st", Where::data, 1u << 20},
         "more entries than lanes, damage in a large stored entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + ": " + c.covers);
        ScratchFolder scratch;
        const std::string archive = CaseArchive(c.fixture, c.damage, scratch.Path());
        const std::vector<std::uint16_t> order = ExistingEntries(archive, c.order);
        const std::string password = CasePassword(c.password);
        // The ahead checks must match the fresh readers entry for entry in cause, result and byte
        // count.
        EXPECT_EQ(CheckEntries(archive, password, order, true),
                  CheckEntries(archive, password, order, false));
    }
}

// The archive opened by a relative path and entries extracted into a relative folder while the
// current folder changes: the workers still read that archive, and every entry lands where the
// folder's name meant when the caller asked for it, nothing where it meant before.
TEST(ZipExtractAheadTest, RelativeArchiveAndFolderFollowTheCurrentFolder) {
    ScratchFolder scratch;
    const std::string work = scratch / "work", elsewhere = scratch / "elsewhere";
    // Both folders are created up front, so the relative "out/" has a parent under either current
    // folder.
    ASSERT_TRUE(CZipArchive::ForceFolder(work));
    ASSERT_TRUE(CZipArchive::ForceFolder(elsewhere));
    testsupport::WriteWholeFile(testsupport::Join(work, "mixed.zip"),
                                testsupport::ReadWholeFile(Fixture("infozip-enc-mixed.zip")));
    std::string previous;
    ASSERT_TRUE(platform::GetCurrentFolder(previous));
    // From here on "mixed.zip" and "out/" resolve inside work, both for opening the archive and
    // for the first extraction.
    ASSERT_TRUE(platform::SetCurrentFolder(work));
    {
        CZipArchive archive;
        archive.OpenArchive("mixed.zip");
        CZipScheduler scheduler(archive);
        ASSERT_TRUE(archive.SetArchivePassword("mixed"));
        EXPECT_TRUE(scheduler.ExtractEntry(0, "out/"));
        // After this switch "out/" means elsewhere/out for entries 1 onward. The archive, though,
        // was opened by a relative name in work, and workers reading ahead must still reach that
        // file.
        ASSERT_TRUE(platform::SetCurrentFolder(elsewhere));
        for (std::uint16_t i = 1; i < archive.GetEntryCount(); ++i)
            EXPECT_TRUE(scheduler.ExtractEntry(i, "out/"));
        archive.CloseArchive();
    }
    // The previous current folder is restored before the checks, so later tests start from it.
    platform::SetCurrentFolder(previous);
    // The reference folder holds the eight files of the fixture. Entry 0 is part0.txt, so work/out
    // must hold it alone and elsewhere/out the other seven, with nothing written to the other
    // folder.
    std::map<std::string, std::string> expected =
        FilesBelow(ziptest::Reference("infozip-enc-mixed"));
    ASSERT_EQ(8u, expected.size());
    const std::map<std::string, std::string> first{*expected.find("part0.txt")};
    expected.erase("part0.txt");
    EXPECT_TRUE(FilesBelow(testsupport::Join(work, "out")) == first);
    EXPECT_TRUE(FilesBelow(testsupport::Join(elsewhere, "out")) == expected);
}
