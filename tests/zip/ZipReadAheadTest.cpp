// Encrypted entries of several blocks, read with the decrypting helper thread: same bytes, same
// stops and errors, callbacks on the calling thread; and the helper's own failure hand-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "zip/ZipArchive.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipReadAhead.h"
#include "zip/ZipStorage.h"
#include "zip/ZipTestSupport.h"

using testsupport::ScratchFolder;
using ziptest::CauseOf;
using ziptest::Fixture;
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
    const std::string reference =
        testsupport::ReadWholeFile((fs::u8path(ziptest::Reference("7z-enc")) / "dir" / "big.bin")
                                       .string());
    for (std::uint32_t chunk : {1u, 1000u, 65536u, 300000u}) {
        SCOPED_TRACE(chunk);
        CZipArchive archive;
        archive.OpenArchive(Fixture("7z-enc.zip"));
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
    ASSERT_TRUE(archive.SetArchivePassword("secret"));
    EXPECT_EQ(CauseOf([&] { archive.ExtractEntry(BigEntry(archive), scratch.Path()); }), 105);
    EXPECT_EQ(fs::file_size(fs::u8path(scratch.Path()) / "dir" / "big.bin"), 3u * 65536u);
    for (const std::thread::id& id : callback.threads) EXPECT_EQ(id, std::this_thread::get_id());
    callback.stopAt = 0;
    EXPECT_TRUE(archive.ExtractEntry(BigEntry(archive), scratch.Path()));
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
    ASSERT_TRUE(archive.SetArchivePassword("PW"));
    bool extracted = true;
    const int cause = CauseOf(
        [&] { extracted = archive.ExtractEntry(BigEntry(archive), scratch / "out"); });
    // After the damaged byte the key stream is wrong and inflate sees garbage: mostly a data
    // error or a CRC mismatch, but now and then (the fixture's encryption header is random) the
    // garbage forms a stream that ends early, and the short entry is reported as not extracted.
    EXPECT_TRUE(cause == 102 || (cause >= 500 && cause < 600) || (cause == 0 && !extracted))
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
    ASSERT_TRUE(readAhead.Start(storage, crypto, 3 * 65536, 65536));
    char* block = nullptr;
    EXPECT_EQ(readAhead.Next(block), 65536u);
    EXPECT_EQ(CauseOf([&] { readAhead.Next(block); }), 101);
    EXPECT_EQ(CauseOf([&] { readAhead.Next(block); }), 101);
    readAhead.Stop();
    EXPECT_FALSE(readAhead.IsRunning());
    storage.Close(false);
}
