// The driver finding the data segment in a package file: the search window, the block read,
// failures and their messages, and the popup decision.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "LauncherTestSupport.h"
#include "common/TestSupport.h"
#include "launcher/SFEFileExtractor.h"
#include "platform/FileSystem.h"

namespace {

// An image of imageBytes filler bytes, then marker, block length, block and a stand-in archive.
std::string Package(std::size_t imageBytes, std::uint32_t blockLength, const std::string& block,
                    const std::string& archive = "PK\x05\x06 archive bytes") {
    return PackageBytes(imageBytes, blockLength, block, archive);
}

// A block whose Prog is 0; PopupDecision shows it hides the progress popup, and its own size is
// passed as the declared length.
const std::string kBlock = "<VQ_ZCD>\r\n<Prog>0</Prog>\r\n</VQ_ZCD>\r\n";

class DataSegmentTest : public ::testing::Test {
protected:
    // Every case writes to the same name in the scratch folder, so each write replaces the
    // previous case's package.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = scratch / name;
        testsupport::WriteWholeFile(path, bytes);
        return path;
    }
    // A fresh driver per call keeps no state between cases; any message it shows is recorded in
    // app.ui.
    std::string FindIn(const std::string& path) {
        CSFEFileExtractor driver(path);
        return driver.FindDataSegment();
    }

    // The application's name is the caption of every message box, as NoMarkerShowsTheMessage
    // checks.
    testsupport::TestApplication app{"setup"};
    testsupport::ScratchFolder scratch;
};

// The window starts at offset 100000: at 99999 the marker begins before it, at 1148571 its last
// byte falls one past the end. Each miss shows exactly one message.
TEST_F(DataSegmentTest, MarkerMustLieWhollyInsideTheWindow) {
    const struct {
        std::size_t markerOffset;
        bool found;
    } cases[] = {
        {99999, false},
        {100000, true},
        {1148570, true},  // the marker's last byte is the window's last byte
        {1148571, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markerOffset);
        // Cleared per case so the count below covers only this case's search.
        app.ui.shown.clear();
        const std::string path =
            Write("package.exe",
                  Package(c.markerOffset, static_cast<std::uint32_t>(kBlock.size()), kBlock));
        EXPECT_EQ(FindIn(path), c.found ? kBlock : "");
        EXPECT_EQ(app.ui.shown.size(), c.found ? 0u : 1u);
    }
}

// A miss turns the wait cursor on and off again: two changes, ending off.
TEST_F(DataSegmentTest, NoMarkerShowsTheMessage) {
    const std::string path = Write("plain.exe", std::string(200000, '\0'));
    EXPECT_EQ(FindIn(path), "");
    ASSERT_EQ(app.ui.shown.size(), 1u);
    EXPECT_EQ(app.ui.shown[0].text, "Data segment not found.");
    EXPECT_EQ(app.ui.shown[0].caption, "setup");
    EXPECT_EQ(app.ui.shown[0].style, platform::kMessageBoxOk | platform::kIconExclamation);
    EXPECT_FALSE(app.ui.waitCursorOn);
    EXPECT_EQ(app.ui.waitCursorChanges, 2);

    // A file shorter than the window's start has no marker either.
    app.ui.shown.clear();
    // The marker lies at offset 10, far below the window's start at 100000, so it is not seen.
    EXPECT_EQ(FindIn(Write("short.exe", Package(10, 4, "<a/>"))), "");
    EXPECT_EQ(app.ui.shown.size(), 1u);
}

// A missing file, a folder and an empty path all fail to open; unlike a miss, none of them shows a
// message.
TEST_F(DataSegmentTest, UnreadableFileGivesEmptyTextWithoutMessage) {
    const std::string folder = scratch / "folder.exe";
    ASSERT_TRUE(platform::MakeFolder(folder));
    for (const std::string& path : {scratch / "missing.exe", folder, std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(FindIn(path), "");
    }
    EXPECT_TRUE(app.ui.shown.empty());
    EXPECT_FALSE(app.ui.waitCursorOn);
}

// The length after the marker is capped so at most 1023 bytes are kept, text stops at a zero byte,
// and a short file yields only what it holds.
TEST_F(DataSegmentTest, BlockReading) {
    const std::string longBlock(2000, 'b');
    const struct {
        const char* what;
        std::string package;
        std::string text;
    } cases[] = {
        {"two markers: the first counts",
         Package(100010, 4, "<a/>", std::string(300, 'z') + PackageBytes(0, 4, "<b/>", "")),
         "<a/>"},
        {"a zero byte ends the text", Package(120000, 9, std::string("<a>\0</a>x", 9)), "<a>"},
        {"a length past the end of the file", Package(100000, 100, "<a/>", ""), "<a/>"},
        {"a length of 1024 or more keeps 1023 bytes", Package(100000, 5000, longBlock),
         longBlock.substr(0, 1023)},
        {"exactly 1023 bytes", Package(100000, 1023, longBlock), longBlock.substr(0, 1023)},
        {"an empty block", Package(100000, 0, ""), ""},
        {"the file ends inside the length", PackageBytes(100000, 5, "", "").substr(0, 100007), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindIn(Write("package.exe", c.package)), c.text);
    }
    // No case here shows a message, not even those that yield empty text.
    EXPECT_TRUE(app.ui.shown.empty());
}

// Only Prog 0 hides the popup; Prog 1, no Prog and text that is not XML all show it. A file
// without the marker shows it and also reports the miss.
TEST_F(DataSegmentTest, PopupDecision) {
    const struct {
        std::string package;
        bool hidden;
        std::size_t messages;
    } cases[] = {
        {Package(100000, static_cast<std::uint32_t>(kBlock.size()), kBlock), true, 0},
        {Package(100000, 30, "<VQ_ZCD><Prog>1</Prog></VQ_ZCD>"), false, 0},
        {Package(100000, 20, "<VQ_ZCD></VQ_ZCD>"), false, 0},
        {Package(100000, 8, "not xml!"), false, 0},
        {std::string(150000, 'I'), false, 1},
    };
    for (const auto& c : cases) {
        // Offset 100010 lands in the block region, so the trace shows the block's start; for the
        // filler-only file it shows filler.
        SCOPED_TRACE(c.package.substr(100010, 40));
        app.ui.shown.clear();
        CSFEFileExtractor driver(Write("package.exe", c.package));
        EXPECT_EQ(driver.IsProgressHidden(), c.hidden);
        EXPECT_EQ(app.ui.shown.size(), c.messages);
    }
}

// A driver built without a path searches the running module, here the test binary itself.
TEST_F(DataSegmentTest, DriverKnowsItsOwnFile) {
    CSFEFileExtractor driver;
    EXPECT_FALSE(driver.modulePath.empty());
    EXPECT_EQ(driver.modulePath, platform::ModulePath());
    EXPECT_TRUE(app.ui.shown.empty());
    // The test binary carries neither a data segment nor the marker bytes in its code.
    EXPECT_EQ(driver.FindDataSegment(), "");
    ASSERT_EQ(app.ui.shown.size(), 1u);
    EXPECT_EQ(app.ui.shown[0].text, "Data segment not found.");
}

}  // namespace
