// Extracting entries: output identical to Info-ZIP unzip's, damaged entries, passwords,
// callbacks and where names may lead.
#include <gtest/gtest.h>

#include <filesystem>

#include "ZipTestSupport.h"
#include "platform/FileSystem.h"

using testsupport::ScratchFolder;
using ziptest::CauseOf;
using ziptest::Fixture;
using ziptest::Under;
namespace fs = std::filesystem;

namespace {

// Records the callback protocol; asks to stop at the call numbered stopAt (1-based).
class RecordingCallback : public CZipActionCallback {
public:
    // Returns false, which asks the extractor to stop, on the call whose 1-based count equals
    // stopAt. For example, with stopAt 3 the first two calls return true and the third returns
    // false. The count is incremented before the comparison, so the default stopAt of 0 never
    // matches and extraction is never stopped.
    bool OnProgress(std::uint32_t n) override {
        calls.push_back("Advance " + std::to_string(n));
        return ++advances != stopAt;
    }
    // The base class runs before the call is logged, so its own bookkeeping still happens; the
    // tests later compare the targetPath they read from the base.
    void BeginEntry(const std::string& name, const std::string& target) override {
        CZipActionCallback::BeginEntry(name, target);
        calls.push_back("Begin " + name);
    }
    void SetEntryTotal(std::uint32_t total) override {
        CZipActionCallback::SetEntryTotal(total);
        calls.push_back("Total " + std::to_string(total));
    }
    // The stop tests expect "End" to be the last record even when the entry was stopped.
    void EndEntry() override { calls.push_back("End"); }

    // This is the ordered log of every call, compared whole against an expected protocol.
    std::vector<std::string> calls;
    int advances = 0;
    // A value of 0 never stops; any positive value stops at that progress call.
    int stopAt = 0;
};

// Scans the entries in central order and compares names exactly, backslashes included. If the name
// is missing, it records a non-fatal failure and returns 0, so the test goes on with the first
// entry instead of crashing.
int EntryIndex(const CZipArchive& archive, const std::string& name) {
    CZipFileHeader header;
    for (std::uint16_t i = 0; i < archive.GetEntryCount(); ++i)
        if (archive.GetEntryInfo(header, i) && header.GetEntryName() == name) return i;
    ADD_FAILURE() << "no entry " << name;
    return 0;
}

}  // namespace

// Each archive is extracted whole and compared file by file against a reference tree that was
// unpacked with Info-ZIP unzip.
TEST(ZipExtractTest, OutputMatchesInfoZipUnzip) {
    struct Case {
        const char* archive;
        const char* password;
        const char* covers;
    };
    const Case kCases[] = {
        {"infozip.zip", nullptr, "deflated, stored folders, 0-byte and one-block files"},
        {"infozip-enc.zip", "secret", "encrypted with descriptors: time check byte"},
        {"7z-enc.zip", "PW", "encrypted by 7-Zip: CRC check byte"},
        {"7z-enc-stored.zip", "PW", "encrypted and stored"},
        {"py-stored.zip", nullptr, "stored"},
        {"py-deflated.zip", nullptr, "deflated, several megabytes"},
        {"py-stream.zip", nullptr, "data descriptors with signature"},
        {"py-stream-stored.zip", nullptr, "stored with data descriptors"},
        {"py-stream-nosig.zip", nullptr, "data descriptors without signature"},
        {"reordered.zip", nullptr, "central order differs from local order"},
        {"prefixed.zip", nullptr, "foreign bytes in front"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.archive) + ": " + c.covers);
        // A fresh scratch folder per case keeps trees from different archives from mixing in the
        // comparison.
        ScratchFolder scratch;
        // The target folder does not exist yet: the first entry's folders create it.
        std::string target = scratch / "out";
        CZipArchive archive;
        archive.OpenArchive(Fixture(c.archive));
        // A null password is given for the unencrypted archives.
        EXPECT_TRUE(ziptest::ExtractAll(archive, target, c.password));
        archive.CloseArchive();
        std::string name = c.archive;
        // The reference name is the archive name minus its last four characters, which is its
        // extension; for example, "7z-enc.zip" becomes "7z-enc".
        ziptest::ExpectSameTree(ziptest::Reference(name.substr(0, name.size() - 4)), target);
    }
}

TEST(ZipExtractTest, DamagedEntriesRaiseTheirCause) {
    const std::string wrong = ziptest::WrongPassword();
    struct Case {
        const char* archive;
        const char* entry;
        const char* password;
        std::vector<int> causes;  // any of these
        bool atOpening;           // found before the output file is created
        const char* covers;
    };
    // Most damage is found while the headers are checked, before any output exists. Damage inside
    // the data only shows while streaming, so the output file may already exist.
    const Case kCases[] = {
        {"bad-local-method.zip",
         "hello.txt",
         nullptr,
         {CZipException::badZipFile},
         true,
         "local method differs"},
        {"bad-method.zip", "hello.txt", nullptr, {CZipException::badZipFile}, true, "method 99"},
        {"bad-local-name.zip",
         "hello.txt",
         nullptr,
         {CZipException::badZipFile},
         true,
         "local name length differs"},
        {"bad-local-crc.zip",
         "hello.txt",
         nullptr,
         {CZipException::badZipFile},
         true,
         "local CRC differs"},
        {"bad-local-sig.zip",
         "hello.txt",
         nullptr,
         {CZipException::badZipFile},
         true,
         "local signature"},
        {"bad-crc.zip",
         "hello.txt",
         nullptr,
         {CZipException::badCrc},
         false,
         "CRC of the data differs"},
        {"bad-flipped.zip",
         "hello.txt",
         nullptr,
         {CZipException::badCrc, CZipException::zlibStream, CZipException::zlibData,
          CZipException::zlibBuffer},
         false,
         "flipped data bytes"},
        {"bad-stored-short.zip",
         "block.bin",
         nullptr,
         {CZipException::badZipFile},
         false,
         "data ends early"},
        {"bad-descriptor.zip",
         "hello.txt",
         nullptr,
         {CZipException::badZipFile},
         false,
         "descriptor differs"},
        {"infozip-enc.zip",
         "hello.txt",
         nullptr,
         {CZipException::badPassword},
         true,
         "no password"},
        {"infozip-enc.zip",
         "hello.txt",
         wrong.c_str(),
         {CZipException::badPassword},
         true,
         "wrong password, time check byte"},
        {"7z-enc.zip",
         "hello.txt",
         wrong.c_str(),
         {CZipException::badPassword},
         true,
         "wrong password, CRC check byte"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.archive) + ": " + c.covers);
        ScratchFolder scratch;
        CZipArchive archive;
        archive.OpenArchive(Fixture(c.archive));
        // A null password must also be accepted here, because most cases have none.
        ASSERT_TRUE(archive.SetArchivePassword(c.password));
        int cause =
            CauseOf([&] { archive.ExtractEntry(EntryIndex(archive, c.entry), scratch.Path()); });
        // The actual cause is streamed so that a mismatch shows which cause was raised.
        EXPECT_NE(std::find(c.causes.begin(), c.causes.end(), cause), c.causes.end()) << cause;
        // A failure found while opening the entry leaves no file behind.
        if (c.atOpening) {
            EXPECT_FALSE(fs::exists(Under(scratch.Path(), c.entry)));
        }
        // The failed entry is still open, and a plain close would rethrow its cause, so the
        // failure-tolerant close is used.
        archive.CloseArchive(CZipArchive::afterException);
    }
}

// A failed extraction leaves its entry open. Further work is refused by returning false, not by
// throwing, until the archive is closed.
TEST(ZipExtractTest, FailedEntryBlocksOthersUntilClosed) {
    ScratchFolder scratch;
    CZipArchive archive;
    archive.OpenArchive(Fixture("bad-crc.zip"));
    EXPECT_EQ(
        CauseOf([&] { archive.ExtractEntry(EntryIndex(archive, "hello.txt"), scratch.Path()); }),
        CZipException::badCrc);
    // The entry stays open: no other entry and no password change until it is closed.
    EXPECT_FALSE(archive.ExtractEntry(EntryIndex(archive, "empty.bin"), scratch.Path()));
    EXPECT_FALSE(archive.SetArchivePassword("x"));
    // A normal close reports the pending failure again with the same cause, and the archive is not
    // yet closed.
    EXPECT_EQ(CauseOf([&] { archive.CloseArchive(); }), CZipException::badCrc);
    // Only the afterException close succeeds after that, and IsClosed confirms it.
    archive.CloseArchive(CZipArchive::afterException);
    EXPECT_TRUE(archive.IsClosed());
}

TEST(ZipExtractTest, PasswordRules) {
    CZipArchive archive;
    EXPECT_TRUE(archive.SetArchivePassword("secret"));
    // Setting this password fails. Extraction below then behaves as if no password were set.
    EXPECT_FALSE(archive.SetArchivePassword("caf\xE9"));  // a byte of 0x80 or above
    archive.OpenArchive(Fixture("infozip-enc.zip"));
    ScratchFolder scratch;
    // The refused password left none behind.
    EXPECT_EQ(CauseOf([&] { archive.ExtractEntry(0, scratch.Path()); }),
              CZipException::badPassword);
    // The password can be set after opening, and extraction of the encrypted entry then succeeds.
    EXPECT_TRUE(archive.SetArchivePassword("secret"));
    EXPECT_TRUE(archive.ExtractEntry(0, scratch.Path()));
    // An empty password is accepted, and it acts like no password: the same entry fails with
    // badPassword again.
    EXPECT_TRUE(archive.SetArchivePassword(""));
    EXPECT_EQ(CauseOf([&] { archive.ExtractEntry(0, scratch.Path()); }),
              CZipException::badPassword);
}

TEST(ZipExtractTest, CallbackProtocolForFolderEmptyAndBlockSizedFiles) {
    ScratchFolder scratch;
    CZipArchive archive;
    RecordingCallback callback;
    // The callback is registered for extraction only; the next two lines check that another kind
    // still has no callback.
    archive.SetActionCallback(&callback, CallbackExtract);
    EXPECT_EQ(archive.GetActionCallback(CallbackExtract), &callback);
    EXPECT_EQ(archive.GetActionCallback(CallbackSaveCentralDir), nullptr);
    archive.OpenArchive(Fixture("infozip.zip"));
    // The folder and the 0-byte file report a total of 0 and no progress. The 65536-byte file
    // arrives in a single Advance of its whole size with the default buffer.
    for (const char* name : {"emptydir\\", "empty.bin", "block.bin"})
        EXPECT_TRUE(archive.ExtractEntry(EntryIndex(archive, name), scratch.Path())) << name;
    EXPECT_EQ(callback.calls,
              (std::vector<std::string>{"Begin emptydir\\", "Total 0", "End",  //
                                        "Begin empty.bin", "Total 0", "End",   //
                                        "Begin block.bin", "Total 65536", "Advance 65536", "End"}));
    // targetPath holds the last entry's output path, joined to the folder with a backslash.
    EXPECT_EQ(callback.targetPath, scratch.Path() + "\\block.bin");
    EXPECT_TRUE(fs::is_directory(Under(scratch.Path(), "emptydir")));
    EXPECT_EQ(fs::file_size(Under(scratch.Path(), "empty.bin")), 0u);
    EXPECT_EQ(fs::file_size(Under(scratch.Path(), "block.bin")), 65536u);
    // Passing null removes the registration.
    archive.SetActionCallback(nullptr, CallbackExtract);
    EXPECT_EQ(archive.GetActionCallback(CallbackExtract), nullptr);
}

TEST(ZipExtractTest, StopRequestsRaise105Or106) {
    struct Case {
        const char* archive;
        const char* entry;
        std::uint32_t bufferSize;
        int stopAt;
        int cause;
        std::uintmax_t size;  // of the file left behind
        const char* covers;
    };
    // The expected sizes follow from the buffer and the stop call. For big.bin, 3 × 65536 bytes
    // are written. For hello.txt (920 bytes) with a 100-byte buffer, the 10th chunk holds the last
    // 20 bytes, so stopping there finished the file. With a 460-byte buffer, the 2nd chunk is a
    // full last chunk. Stopping before the last chunk raises abortedAction; stopping on it raises
    // abortedSafely.
    const Case kCases[] = {
        {"py-deflated.zip", "dir\\big.bin", 65536, 3, CZipException::abortedAction, 3 * 65536,
         "stopped early"},
        {"py-deflated.zip", "hello.txt", 100, 10, CZipException::abortedSafely, 920,
         "stopped on the last chunk"},
        {"py-stored.zip", "hello.txt", 460, 2, CZipException::abortedSafely, 920,
         "stopped on a full last chunk"},
        {"py-stream.zip", "hello.txt", 100, 2, CZipException::abortedAction, 200,
         "stopped early with a descriptor"},
        {"py-stream.zip", "hello.txt", 100, 10, CZipException::abortedSafely, 920,
         "last chunk with a descriptor"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.archive) + " " + c.entry + ": " + c.covers);
        ScratchFolder scratch;
        CZipArchive archive;
        RecordingCallback callback;
        callback.stopAt = c.stopAt;
        archive.SetActionCallback(&callback);
        archive.OpenArchive(Fixture(c.archive));
        std::string target;
        try {
            // The fifth argument is the buffer size in bytes, which sets how much each progress
            // call covers.
            archive.ExtractEntry(EntryIndex(archive, c.entry), scratch.Path(), true, {},
                                 c.bufferSize);
            ADD_FAILURE() << "no stop raised";
        } catch (const CZipException& error) {
            EXPECT_EQ(error.cause, c.cause);
            // The exception carries the output path, which must match what the callback was given.
            target = error.fileName;
        }
        EXPECT_EQ(callback.calls.back(), "End");
        EXPECT_EQ(target, callback.targetPath);
        std::string relative = c.entry;
        // Entry names use backslashes, so they are converted for the portable path helper.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        EXPECT_EQ(fs::file_size(Under(scratch.Path(), relative)), c.size);
        // The entry was closed: the next one extracts.
        callback.stopAt = 0;
        // Unlike the badCrc case, a stop request closes the entry itself, so the next extraction
        // works without closing the archive.
        EXPECT_TRUE(archive.ExtractEntry(EntryIndex(archive, "empty.bin"), scratch.Path()));
    }
}

// A buffer of 0 bytes is refused with false before any file is created. An uneven size such as 7
// still works.
TEST(ZipExtractTest, BufferSizeZeroIsRefused) {
    ScratchFolder scratch;
    CZipArchive archive;
    archive.OpenArchive(Fixture("infozip.zip"));
    EXPECT_FALSE(
        archive.ExtractEntry(EntryIndex(archive, "hello.txt"), scratch.Path(), true, {}, 0));
    EXPECT_FALSE(fs::exists(Under(scratch.Path(), "hello.txt")));
    EXPECT_TRUE(
        archive.ExtractEntry(EntryIndex(archive, "hello.txt"), scratch.Path(), true, {}, 7));
}

TEST(ZipExtractTest, TargetPathRules) {
    struct Case {
        const char* name;
        const char* folder;
        bool fullPath;
        const char* expected;
    };
    // These cases cover how names and folders are joined. Drive letters, leading separators, UNC
    // and "\\?\" prefixes are dropped from the name. Trailing "\" or "/" on the folder are
    // absorbed. fullPath false keeps only the last component. A folder entry loses its trailing
    // backslash. An empty folder yields the bare name, and an empty name yields the folder.
    const Case kCases[] = {
        {"dir\\sub\\file.txt", "D:\\out", true, "D:\\out\\dir\\sub\\file.txt"},
        {"dir\\sub\\file.txt", "D:\\out\\", true, "D:\\out\\dir\\sub\\file.txt"},
        {"dir\\sub\\file.txt", "D:\\out/", true, "D:\\out\\dir\\sub\\file.txt"},
        {"dir\\sub\\file.txt", "D:\\out", false, "D:\\out\\file.txt"},
        {"E:\\x\\y.txt", "D:\\out", true, "D:\\out\\x\\y.txt"},
        {"\\\\server\\share\\f.txt", "D:\\out", true, "D:\\out\\server\\share\\f.txt"},
        {"\\\\?\\UNC\\server\\f.txt", "D:\\out", true, "D:\\out\\server\\f.txt"},
        {"\\\\?\\C:\\a\\f.txt", "D:\\out", true, "D:\\out\\a\\f.txt"},
        {"docs\\", "D:\\out", true, "D:\\out\\docs"},
        {"a.b.c", "", true, "a.b.c"},
        {"", "D:\\out", true, "D:\\out"},
    };
    CZipArchive archive;
    for (const Case& c : kCases)
        EXPECT_EQ(archive.BuildTargetPath(c.name, c.folder, c.fullPath), c.expected) << c.name;
}

// The name judgement the launcher and sfxpack share: every component after the reader's own
// separator handling (drive and leading separators dropped, "/" taken as "\\").
TEST(ZipExtractTest, StaysInsideTargetJudgesEveryComponent) {
    using namespace std::string_literals;
    struct Case {
        std::string name;
        bool inside;
    };
    // In these cases, only ".." as a whole component, after trailing spaces and dots are dropped,
    // counts as a step out; "a..b" and ".hidden" stay inside. A ":" for a stream, an embedded NUL
    // and a device name in any component are all judged outside. A drive or root prefix is
    // dropped, not refused.
    const Case kCases[] = {
        {"a\\b.txt", true},
        {"..\\x", false},
        {"a\\..\\..\\x", false},
        {"a/../x", false},
        {"..", false},
        {"a\\.. \\x", false},  // space dropped
        {"...\\x", false},
        {"a..b\\x", true},
        {".hidden", true},
        {"a\\.\\b", true},
        {"dir\\", true},
        {"C:\\x.txt", true},
        {"\\rooted.txt", true},
        {"a\\x:stream", false},
        // A NUL ends the path the system sees: "..\0/" would name the parent folder.
        {"..\0/"s, false},
        {"ok\0.txt"s, false},
        {"a\\b\0"s, false},
        // Device names in any case, with an extension, trailing spaces or dots, in any component.
        {"con", false},
        {"Con.txt", false},
        {"a/LPT1.log/x", false},
        {"nul.", false},
        {"PRN", false},
        {"aux .txt", false},
        {"sub\\COM9.tar.gz", false},
        {"lpt9\\", false},
        {"CoM1", false},
        // Names that only look like devices.
        {"console.txt", true},
        {"com10", true},
        {"lpt", true},
        {"COM0", true},
        {"xcon", true},
        {"nul_file", true},
        {"auxiliary\\con2", true},
    };
    CZipArchive archive;
    for (const Case& c : kCases) EXPECT_EQ(archive.StaysInsideTarget(c.name), c.inside) << c.name;
}

TEST(ZipExtractTest, NamesLeadingOutsideAreRefused) {
    ScratchFolder scratch;
    std::string target = scratch / "out";
    CZipArchive archive;
    archive.OpenArchive(Fixture("escape.zip"));
    struct Expect {
        const char* name;
        int cause;            // pathOutsideTarget: refused, 0 extracted
        const char* landsAt;  // below the target folder
    };
    const Expect kExpected[] = {
        {"..\\evil.txt", CZipException::pathOutsideTarget, nullptr},
        {"ok\\..\\..\\evil.txt", CZipException::pathOutsideTarget, nullptr},
        {"ok\\.. \\evil.txt", CZipException::pathOutsideTarget, nullptr},
        {"ok\\x:stream.txt", CZipException::pathOutsideTarget, nullptr},
        {"C:\\drive.txt", 0, "drive.txt"},
        {"\\rooted.txt", 0, "rooted.txt"},
        {"\\\\server\\share\\unc.txt", 0, "server/share/unc.txt"},
        {"fine\\inside.txt", 0, "fine/inside.txt"},
    };
    for (const Expect& e : kExpected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(CauseOf([&] {
                      // The inner check runs only when extraction returns without throwing. In
                      // that case CauseOf yields 0, which is what the entries that extract expect.
                      EXPECT_TRUE(archive.ExtractEntry(EntryIndex(archive, e.name), target));
                  }),
                  e.cause);
        if (e.landsAt) {
            // Every entry that extracts holds the same content, so reading it back proves where it
            // landed.
            EXPECT_EQ(testsupport::ReadWholeFile(Under(target, e.landsAt).string()), "payload\n");
        }
    }
    // Nothing was written next to the target folder or above it.
    EXPECT_FALSE(fs::exists(Under(scratch.Path(), "evil.txt")));
    // This also covers a literal name being created with ".." left in it.
    EXPECT_FALSE(fs::exists(Under(scratch.Path(), "..\\evil.txt")));
    std::vector<std::string> written;
    // The whole scratch folder is walked, but paths are taken relative to the target. A file
    // written beside or above the target would then appear with a "../" prefix and break the
    // comparison below.
    for (const auto& item : fs::recursive_directory_iterator(fs::u8path(scratch.Path())))
        if (item.is_regular_file())
            written.push_back(fs::relative(item.path(), fs::u8path(target)).generic_string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"drive.txt", "fine/inside.txt", "rooted.txt",
                                                 "server/share/unc.txt"}));
}

TEST(ZipExtractTest, AttributesAndTimeAreSet) {
    ScratchFolder scratch;
    CZipArchive archive;
    archive.OpenArchive(Fixture("foreign-system.zip"));
    // Foreign systems' values carry bits no platform call accepts; the entries still succeed.
    for (std::uint16_t i = 0; i < archive.GetEntryCount(); ++i)
        EXPECT_TRUE(archive.ExtractEntry(i, scratch.Path())) << i;
    EXPECT_TRUE(fs::is_directory(Under(scratch.Path(), "foreign/folder")));
    std::string file = (Under(scratch.Path(), "foreign/file.txt")).string();
    std::string readOnly = (Under(scratch.Path(), "dos/readonly.txt")).string();
    // Foreign-system attributes do not make the file read-only, while the DOS entry's read-only
    // bit is applied.
    EXPECT_EQ(platform::ReadAttributes(file) & platform::kAttributeReadOnly, 0u);
    EXPECT_NE(platform::ReadAttributes(readOnly) & platform::kAttributeReadOnly, 0u);

    CZipFileHeader header;
    // Entry 0's stored time is the expected write time of the file checked below.
    ASSERT_TRUE(archive.GetEntryInfo(header, 0));
    auto written = fs::last_write_time(fs::u8path(file));
    // Both clocks are compared through their offset from now, which avoids converting between the
    // file clock and time_t epochs. For example, a stored time one hour in the past gives now
    // minus 3600 seconds, and any difference under 5 seconds is accepted.
    auto expected = fs::file_time_type::clock::now() +
                    std::chrono::seconds(header.GetModificationTime() - std::time(nullptr));
    EXPECT_LT(std::chrono::abs(written - expected), std::chrono::seconds(5));
}
