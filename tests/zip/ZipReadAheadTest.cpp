// Encrypted entries of several blocks, read with the decrypting helper thread: same bytes, same
// stops and errors, callbacks on the calling thread; and the helper's own failure hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "zip/ZipTestSupport.h"
#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipStorage.h"
#include "zip/engine/ZipReadAhead.h"
#include "zip/engine/ZipScheduler.h"
#include "zip/format/ZipCrypto.h"

using testsupport::ScratchFolder;
using ziptest::CauseOf;
using ziptest::DamagedCopy;
using ziptest::Fixture;
using ziptest::Where;
namespace fs = std::filesystem;

namespace {

// Stops at the advance numbered stopAt (1-based) and notes the thread of every call.
class ThreadNotingCallback : public CZipActionCallback {
public:
    bool OnProgress(std::uint32_t) override {
        threads.push_back(std::this_thread::get_id());
        return static_cast<int>(threads.size()) != stopAt;
    }
    std::vector<std::thread::id> threads;
    int stopAt = 0;
};

std::uint16_t BigEntry(const CZipArchive& archive) {
    CZipFileHeader header;
    for (std::uint16_t i = 0; i < archive.GetEntryCount(); ++i)
        if (archive.GetEntryInfo(header, i) && header.GetEntryName() == "dir\\big.bin") return i;
    ADD_FAILURE() << "no dir\\big.bin";
    return 0;
}

}  // namespace

// Block sizes that do not line up with the helper's 64 KiB blocks give the reference bytes.
TEST(ZipReadAheadTest, ReadEntryDataInAnyChunkSizeGivesTheReference) {
    const std::string reference = testsupport::ReadWholeFile(
        (fs::u8path(ziptest::Reference("7z-enc")) / "dir" / "big.bin").string());
    for (std::uint32_t chunk : {1u, 1000u, 65536u, 300000u}) {
        SCOPED_TRACE(chunk);
        CZipArchive archive;
        archive.OpenArchive(Fixture("7z-enc.zip"));
        CZipScheduler scheduler(archive);
        ASSERT_TRUE(archive.SetArchivePassword("PW"));
        ASSERT_TRUE(archive.OpenEntry(BigEntry(archive)));
        std::string data, buffer(chunk, '\0');
        // One byte at a time over five megabytes is slow: that case reads the first 200 KB only.
        const std::size_t wanted = chunk == 1 ? 200000 : reference.size();
        while (data.size() < wanted) {
            const std::uint32_t got = archive.ReadEntryData(&buffer[0], chunk);
            data.append(buffer, 0, got);
            if (got != chunk) break;
        }
        EXPECT_EQ(data, reference.substr(0, data.size()));
        EXPECT_EQ(data.size(), wanted);
        EXPECT_EQ(archive.CloseEntry(), chunk == 1 ? -1 : 1);
        archive.CloseArchive();
    }
}

TEST(ZipReadAheadTest, StopIsAnsweredOnTheCallingThreadAndTheNextEntryExtracts) {
    ScratchFolder scratch;
    CZipArchive archive;
    ThreadNotingCallback callback;
    callback.stopAt = 3;
    archive.SetActionCallback(&callback);
    archive.OpenArchive(Fixture("infozip-enc.zip"));
    CZipScheduler scheduler(archive);
    ASSERT_TRUE(archive.SetArchivePassword("secret"));
    EXPECT_EQ(CauseOf([&] { scheduler.ExtractEntry(BigEntry(archive), scratch.Path()); }),
              CZipException::abortedAction);
    EXPECT_EQ(fs::file_size(fs::u8path(scratch.Path()) / "dir" / "big.bin"), 3u * 65536u);
    for (const std::thread::id& id : callback.threads) EXPECT_EQ(id, std::this_thread::get_id());
    callback.stopAt = 0;
    EXPECT_TRUE(scheduler.ExtractEntry(BigEntry(archive), scratch.Path()));
    archive.CloseArchive();
}

// A failure inside the entry leaves it open; closing the archive still ends the helper.
TEST(ZipReadAheadTest, DamagedEncryptedDataRaisesItsCauseAndTheArchiveCloses) {
    ScratchFolder scratch;
    const std::string copy = scratch / "damaged.zip";
    std::string bytes = testsupport::ReadWholeFile(Fixture("7z-enc.zip"));
    CZipArchive probe;
    probe.OpenArchive(Fixture("7z-enc.zip"));
    CZipFileHeader header;
    probe.GetEntryInfo(header, BigEntry(probe));
    probe.CloseArchive();
    // A byte in the third block of the entry's data.
    bytes[header.localHeaderOffset + 30 + header.fileName.GetSize() + 12 + 2 * 65536 + 17] ^= 0x55;
    testsupport::WriteWholeFile(copy, bytes);

    CZipArchive archive;
    archive.OpenArchive(copy);
    CZipScheduler scheduler(archive);
    ASSERT_TRUE(archive.SetArchivePassword("PW"));
    bool extracted = true;
    const int cause =
        CauseOf([&] { extracted = scheduler.ExtractEntry(BigEntry(archive), scratch / "out"); });
    // After the damaged byte the key stream is wrong and inflate sees garbage: mostly a data
    // error or a CRC mismatch, but now and then (the fixture's encryption header is random) the
    // garbage forms a stream that ends early, and the short entry is reported as not extracted.
    EXPECT_TRUE(cause == CZipException::badCrc ||
                (cause >= CZipException::zlibStreamEnd && cause <= CZipException::zlibVersion) ||
                (cause == 0 && !extracted))
        << cause;
    archive.CloseArchive(CZipArchive::afterException);
    EXPECT_TRUE(archive.IsClosed());
}

// Data that runs past the end of the file: the blocks before come, then the short read's cause,
// and the same again when asked once more.
TEST(ZipReadAheadTest, ShortReadReachesTheReaderAtItsBlock) {
    ScratchFolder scratch;
    const std::string path = scratch / "short.bin";
    testsupport::WriteWholeFile(path, std::string(65536 + 100, 'x'));
    CZipStorage storage;
    storage.Open(path, true, 0);
    CZipCrypto crypto;
    crypto.Initialize("pw", 2);
    CZipReadAhead readAhead;
    CZipReadAhead::EntryData entry;
    entry.bytes = 3 * 65536;
    entry.keys = crypto;
    ASSERT_TRUE(readAhead.Start(storage, crypto, entry, 65536, nullptr));
    char* block = nullptr;
    EXPECT_EQ(readAhead.Next(block), 65536u);
    EXPECT_EQ(CauseOf([&] { readAhead.Next(block); }), CZipException::badZipFile);
    EXPECT_EQ(CauseOf([&] { readAhead.Next(block); }), CZipException::badZipFile);
    readAhead.Stop();
    EXPECT_FALSE(readAhead.IsRunning());
    storage.Close(false);
}

namespace {

// The result of one ExtractEntry call: its cause (0 for none) and what it returned.
struct Outcome {
    int cause;
    bool returned;
    bool operator==(const Outcome& other) const {
        return cause == other.cause && returned == other.returned;
    }
};

// Extracts the entries in the order given with one archive object, as the launcher does (the
// helper may have read the next entry ahead), or with a fresh object for each (nothing was read
// ahead). A failed entry is closed before the next one is tried.
std::vector<Outcome> ExtractInOrder(const std::string& path, const std::string& password,
                                    const std::string& folder,
                                    const std::vector<std::uint16_t>& order, bool freshEach) {
    std::vector<Outcome> outcomes;
    auto archive = std::make_unique<CZipArchive>();
    archive->OpenArchive(path);
    auto scheduler = std::make_unique<CZipScheduler>(*archive);
    for (std::uint16_t index : order) {
        if (freshEach) {
            scheduler.reset();
            archive = std::make_unique<CZipArchive>();
            archive->OpenArchive(path);
            scheduler = std::make_unique<CZipScheduler>(*archive);
        }
        EXPECT_TRUE(archive->SetArchivePassword(password.c_str()));
        bool returned = false;
        const int cause =
            CauseOf([&] { returned = scheduler->ExtractEntry(index, folder, true, {}, 65536); });
        if (cause != 0) archive->CloseEntry({}, true);
        outcomes.push_back({cause, returned});
    }
    archive->CloseArchive();
    return outcomes;
}

std::vector<std::uint16_t> AllEntries(const std::string& path) {
    CZipArchive archive;
    archive.OpenArchive(path);
    std::vector<std::uint16_t> order(archive.GetEntryCount());
    for (std::uint16_t i = 0; i < order.size(); ++i) order[i] = i;
    return order;
}

}  // namespace

// Whatever the helper read of the next entry while extracting the one before, each entry gives
// what a reader that read nothing ahead gives: the same bytes, the same cause at the same place.
TEST(ZipReadAheadTest, EntriesReadAheadGiveWhatAFreshReaderGives) {
    const struct {
        const char* fixture;
        const char* password;
        const char* damagedEntry;  // nullptr: the archive as made
        Where where;
        std::uint32_t offset;
        const char* covers;
    } cases[] = {
        {"infozip-enc.zip", "secret", nullptr, Where::data, 0, "small and 5 MB entries"},
        {"7z-enc.zip", "PW", nullptr, Where::data, 0, "7-Zip's check byte"},
        {"7z-enc-large.zip", "PW", nullptr, Where::data, 0, "entries larger than read ahead"},
        {"infozip-enc-mixed.zip", "mixed", nullptr, Where::data, 0, "text and random in turn"},
        {"infozip-enc.zip", "secret", "dir\\big.bin", Where::compressedSize, 1u << 20,
         "the data runs past the end of the file"},
        {"7z-enc.zip", "PW", "dir\\sub\\nested.txt", Where::compressedSize, 1u << 20,
         "the next entry's data runs past the end of the file while the one before extracts"},
        {"7z-enc-large.zip", "PW", "three.bin", Where::data, 100000,
         "damage in the part read ahead"},
        {"7z-enc-large.zip", "PW", "two.bin", Where::data, (7u << 19),
         "damage after the part read ahead"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + ": " + c.covers);
        ScratchFolder scratch;
        const std::string archive =
            c.damagedEntry == nullptr
                ? Fixture(c.fixture)
                : DamagedCopy(c.fixture, c.damagedEntry, c.where, c.offset, scratch.Path());
        const std::vector<std::uint16_t> order = AllEntries(archive);
        const std::string inTurn = scratch / "in-turn";
        const std::string fresh = scratch / "fresh";
        const std::vector<Outcome> inTurnOutcomes =
            ExtractInOrder(archive, c.password, inTurn, order, false);
        const std::vector<Outcome> freshOutcomes =
            ExtractInOrder(archive, c.password, fresh, order, true);
        EXPECT_EQ(inTurnOutcomes, freshOutcomes);
        ziptest::ExpectSameTree(fresh, inTurn);
        ziptest::ExpectSameTree(inTurn, fresh);
        // The damage is met at all (else the case would show nothing).
        const bool anyFailed =
            std::any_of(freshOutcomes.begin(), freshOutcomes.end(),
                        [](const Outcome& o) { return o.cause != 0 || !o.returned; });
        EXPECT_EQ(anyFailed, c.damagedEntry != nullptr);
    }
}

// Entries opened in another order than the archive's, again, or with another password between:
// what was read ahead for an entry never reaches a different one.
TEST(ZipReadAheadTest, OtherOrdersAndPasswordsGetTheirOwnBytes) {
    const struct {
        const char* fixture;
        const char* password;
        std::vector<std::uint16_t> order;
    } cases[] = {
        {"7z-enc-large.zip", "PW", {2, 1, 0}},
        {"7z-enc-large.zip", "PW", {0, 0, 2, 2, 1}},
        {"7z-enc.zip", "PW", {6, 5, 4, 3, 2, 1, 0}},
        {"infozip-enc.zip", "secret", {0, 2, 4, 1, 3, 6, 5}},
        {"infozip-enc-mixed.zip", "mixed", {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchFolder scratch;
        std::vector<std::uint16_t> order;
        for (std::uint16_t index : c.order)
            if (index < AllEntries(Fixture(c.fixture)).size()) order.push_back(index);
        for (const Outcome& outcome :
             ExtractInOrder(Fixture(c.fixture), c.password, scratch.Path(), order, false))
            EXPECT_EQ(outcome, (Outcome{0, true}));
        ziptest::ExpectSameTree(ziptest::Reference(fs::path(c.fixture).stem().string()),
                                scratch.Path());
    }

    // The entry after the first is refused with another password; the one after that, with the
    // right one again, is whole.
    ScratchFolder scratch;
    CZipArchive archive;
    CZipScheduler scheduler(archive);
    archive.OpenArchive(Fixture("7z-enc-large.zip"));
    ASSERT_TRUE(archive.SetArchivePassword("PW"));
    EXPECT_TRUE(scheduler.ExtractEntry(0, scratch.Path()));
    const std::string wrong = ziptest::WrongPassword();
    ASSERT_TRUE(archive.SetArchivePassword(wrong.c_str()));
    EXPECT_EQ(CauseOf([&] { scheduler.ExtractEntry(1, scratch.Path()); }),
              CZipException::badPassword);
    ASSERT_TRUE(archive.SetArchivePassword("PW"));
    EXPECT_TRUE(scheduler.ExtractEntry(2, scratch.Path()));
    archive.CloseArchive();
    // An entry stopped early, inside the part read ahead for it: the one after it is whole.
    ThreadNotingCallback stopper;
    archive.SetActionCallback(&stopper);
    archive.OpenArchive(Fixture("7z-enc-large.zip"));
    ASSERT_TRUE(archive.SetArchivePassword("PW"));
    EXPECT_TRUE(scheduler.ExtractEntry(0, scratch / "stopped"));
    stopper.threads.clear();
    stopper.stopAt = 2;
    EXPECT_EQ(CauseOf([&] { scheduler.ExtractEntry(1, scratch / "stopped"); }),
              CZipException::abortedAction);
    stopper.stopAt = 0;
    EXPECT_TRUE(scheduler.ExtractEntry(2, scratch / "stopped"));
    archive.CloseArchive();

    CZipFileHeader header;
    CZipArchive names;
    names.OpenArchive(Fixture("7z-enc-large.zip"));
    names.GetEntryInfo(header, 2);
    EXPECT_EQ(
        testsupport::ReadWholeFile(scratch / ("stopped/" + header.GetEntryName())),
        testsupport::ReadWholeFile(
            (fs::u8path(ziptest::Reference("7z-enc-large")) / header.GetEntryName()).string()));
    for (std::uint16_t index : {0, 2}) {
        names.GetEntryInfo(header, index);
        EXPECT_EQ(
            testsupport::ReadWholeFile(scratch / header.GetEntryName()),
            testsupport::ReadWholeFile(
                (fs::u8path(ziptest::Reference("7z-enc-large")) / header.GetEntryName()).string()));
    }
}
