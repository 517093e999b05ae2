// Entries extracted ahead by the worker threads against the same entries extracted strictly in
// order (a new name equal to the entry's own keeps ExtractEntry from working ahead): the same
// outcomes, callbacks, blocks and files, whatever the order, stop or damage.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "zip/ZipArchive.h"
#include "zip/ZipTestSupport.h"

using testsupport::ScratchFolder;
using ziptest::CauseOf;
using ziptest::Fixture;
namespace fs = std::filesystem;

namespace {

// Notes every call with its entry and thread; asks to stop at the advance numbered stopAt.
class RecordingCallback : public CZipActionCallback {
  public:
    void BeginEntry(const std::string& name, const std::string& target) override {
        CZipActionCallback::BeginEntry(name, target);
        calls.push_back("begin " + name);
    }
    void EndEntry() override { calls.push_back("end " + entryName); }
    bool OnProgress(std::uint32_t n) override {
        calls.push_back(entryName + " " + std::to_string(n));
        if (std::this_thread::get_id() != caller) calls.push_back("on another thread");
        return ++advances != stopAt;
    }
    std::vector<std::string> calls;
    int advances = 0;
    int stopAt = 0;
    std::thread::id caller = std::this_thread::get_id();
};

struct Outcomes {
    std::vector<int> causes;
    std::vector<bool> returned;
    std::vector<std::string> calls;
    std::map<std::string, std::string> files;  // relative path: content
};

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
    RecordingCallback callback;
    callback.stopAt = stopAt;
    {
        CZipArchive archive;
        archive.OpenArchive(archivePath);
        archive.SetActionCallback(&callback);
        for (std::uint16_t index : order) {
            EXPECT_TRUE(archive.SetArchivePassword(password));
            CZipFileHeader header;
            archive.GetEntryInfo(header, index);
            const std::string newName = ahead ? std::string() : header.GetEntryName();
            bool returned = false;
            run.causes.push_back(CauseOf(
                [&] { returned = archive.ExtractEntry(index, folder, true, newName, 65536); }));
            run.returned.push_back(returned);
            if (run.causes.back() != 0) archive.CloseEntry({}, true);
        }
        archive.CloseArchive(CZipArchive::afterException);
    }
    run.calls = callback.calls;
    run.files = FilesBelow(folder);
    return run;
}

std::vector<std::uint16_t> Reversed(std::vector<std::uint16_t> order) {
    return {order.rbegin(), order.rend()};
}

}  // namespace

TEST(ZipExtractAheadTest, GivesWhatInOrderExtractionGives) {
    const std::vector<std::uint16_t> all8{0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<std::uint16_t> all9{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* fixture;
        const char* password;
        std::vector<std::uint16_t> order;
        int stopAt;  // 0: no stop
        const char* covers;
    } cases[] = {
        {"infozip-enc-mixed.zip", "mixed", all8, 0, "every entry in turn"},
        {"infozip-enc-mixed.zip", "mixed", Reversed(all8), 0, "reversed"},
        {"infozip-enc-mixed.zip", "mixed", {0, 0, 3, 3, 1}, 0, "repeated and skipped"},
        {"infozip-enc-mixed.zip", "mixed", {0, 2, 6}, 0, "skipped: nothing else is left"},
        {"infozip-enc-mixed.zip", "mixed", {0}, 0, "the first only"},
        {"infozip-enc-mixed.zip", "mixed", all8, 40, "stop in an entry done ahead"},
        {"infozip-enc-mixed.zip", "mixed", all8, 16, "stop at an entry's last block"},
        {"infozip-enc-mixed.zip", "mixed", all8, 2, "stop in the first entry"},
        {"7z-enc.zip", "PW", all8, 0, "folders between files"},
        {"7z-enc-large.zip", "PW", {0, 1, 2}, 0, "entries larger than read ahead"},
        {"7z-enc-large.zip", "PW", {0, 1, 2}, 100, "stop in a large entry"},
        {"same-names.zip", nullptr, all9, 0, "names that meet on disk: the later entry wins"},
        {"infozip-enc-mixed.zip", "wrong", all8, 0, "a wrong password fails every entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + ": " + c.covers);
        ScratchFolder scratch;
        CZipArchive probe;
        probe.OpenArchive(Fixture(c.fixture));
        std::vector<std::uint16_t> order;
        for (std::uint16_t index : c.order)
            if (index < probe.GetEntryCount()) order.push_back(index);
        probe.CloseArchive();
        const std::string password = std::string(c.password ? c.password : "") == "wrong"
                                         ? ziptest::WrongPassword()
                                         : std::string(c.password ? c.password : "");
        const Outcomes inOrder = Extract(Fixture(c.fixture), password.c_str(), order, c.stopAt, false,
                                    scratch / "in-order");
        const Outcomes ahead = Extract(Fixture(c.fixture), password.c_str(), order, c.stopAt, true,
                                  scratch / "ahead");
        EXPECT_EQ(ahead.causes, inOrder.causes);
        EXPECT_EQ(ahead.returned, inOrder.returned);
        EXPECT_EQ(ahead.calls, inOrder.calls);
        EXPECT_EQ(ahead.files.size(), inOrder.files.size());
        for (const auto& [name, content] : inOrder.files) {
            const auto found = ahead.files.find(name);
            EXPECT_TRUE(found != ahead.files.end() && found->second == content) << name;
        }
    }
}
