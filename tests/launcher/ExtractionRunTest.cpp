// The extraction run on packages assembled here around archives that Info-ZIP zip made: what is
// extracted, what is started, what is said, and that nothing of the extraction folder is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "LauncherTestSupport.h"
#include "common/TestSupport.h"
#include "launcher/LauncherApp.h"
#include "launcher/ProgramArguments.h"
#include "launcher/RunFailure.h"
#include "launcher/RunProgram.h"
#include "launcher/RunView.h"
#include "launcher/SFEFileExtractor.h"
#include "platform/Application.h"
#include "platform/FileSystem.h"
#include "zip/archive/ZipCallback.h"

namespace {

using testsupport::kRecorderProgram;

// The pid the protected fixture archive was encrypted for (its password is the pid's MD5).
const char kFixturePid[] = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

// What the archive reader reported while the run extracted; a file's state is taken when its
// entry ends, while the extraction folder still exists.
class RecordingCallback : public CZipActionCallback {
public:
    struct Ended {
        std::string name;
        std::uint32_t written;
        bool complete;  // a file with the entry's full size, or a folder
    };
    bool OnProgress(std::uint32_t bytes) override {
        bytesWritten += bytes;
        if (cancelOnFirstBlock) *cancelOnFirstBlock = 1;
        return true;
    }
    void EndEntry() override {
        std::error_code error;
        const std::filesystem::path target = NativeForm(targetPath);
        const bool complete =
            entryTotal == 0 && std::filesystem::is_directory(target, error)
                ? true
                : std::filesystem::file_size(target, error) == entryTotal && !error;
        ended.push_back({entryName, entryDone, complete});
    }
    static std::string NativeForm(std::string path) {
#ifndef _WIN32
        for (char& c : path)
            if (c == '\\') c = '/';
#endif
        return path;
    }

    std::uint64_t bytesWritten = 0;
    int* cancelOnFirstBlock = nullptr;  // stands in for the popup's Esc key
    std::vector<Ended> ended;
};

using testsupport::CorePath;

// A view without a window, as a console's is; it may or may not tell the user why a run failed.
class WindowlessView : public IRunView {
public:
    explicit WindowlessView(bool reports) : reports(reports) {}
    void SetCaption(const std::string&) override {}
    void SetProgressRange(std::uint64_t) override {}
    void Hide() override {}
    platform::WindowHandle MessageOwner() const override { return nullptr; }
    bool ReportsFailures() const override { return reports; }

private:
    bool reports;
};

// A package whose data segment starts where the search does.
std::string Package(const std::string& block, const std::string& archive) {
    return PackageBytes(100000, static_cast<std::uint32_t>(block.size()), block, archive);
}

std::string Block(const std::string& children) {
    return "<VQ_ZCD>\r\n<Message></Message>\r\n" + children + "</VQ_ZCD>\r\n";
}

std::string FixtureArchive(const std::string& name) {
    return testsupport::ReadWholeFile(testsupport::Join(testsupport::FixturePath("sfxpack"), name));
}

class ExtractionRunTest : public ::testing::Test {
protected:
    // Writes the package and runs it with the base folder of this test; exitCode gets what the
    // run returns.
    void RunPackage(const std::string& block, const std::string& archive) {
        testsupport::WriteWholeFile(packagePath, Package(block, archive));
        CSFEFileExtractor driver(packagePath);
        Prepare(driver);
        driver.callback = &callback;
        driver.view = view;
        if (cancelFlagSet) driver.cancelFlag = &cancelFlag;
        exitCode = driver.ExtractAndRun();
    }
    // What the launcher would hand the run: this test's base folder and argument vector.
    void Prepare(CSFEFileExtractor& driver) const {
        driver.targetRoot = targetRoot;
        driver.arguments = arguments;
    }
    // Nothing of any extraction folder is left below the base folder.
    void ExpectNothingLeft() {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path()))
            EXPECT_EQ(entry.path().string().find("vq_ext_temp_"), std::string::npos)
                << entry.path();
    }
    std::vector<std::string> EndedNames() const {
        std::vector<std::string> names;
        for (const auto& ended : callback.ended) names.push_back(ended.name);
        return names;
    }

    testsupport::ScratchFolder scratch;
    std::string packagePath = scratch / "package.exe";
    RecordingLauncherApp app{{"package.exe"}};
    std::string targetRoot = CorePath(scratch.Path()) + "\\";
    std::vector<std::string> arguments{"package.exe"};
    RecordingCallback callback;
    int cancelFlag = 0;
    bool cancelFlagSet = false;
    IRunView* view = nullptr;
    int exitCode = -1;
};

}  // namespace

TEST_F(ExtractionRunTest, EmptyRunExtractsEverythingThenDeletesIt) {
    RunPackage(Block("<Title>t</Title>\r\n<Prog>0</Prog>\r\n"),
               FixtureArchive("infozip-plain.zip"));
    // Folder entries end too, with nothing written; every file was complete when it ended.
    EXPECT_EQ(EndedNames(), (std::vector<std::string>{"readme.txt", "docs\\", "docs\\numbers.txt",
                                                      "empty\\", "setup.exe"}));
    for (const auto& ended : callback.ended) EXPECT_TRUE(ended.complete) << ended.name;
    EXPECT_EQ(callback.bytesWritten, 24u + 108894u + 16u);
    EXPECT_TRUE(app.ui.shown.empty());
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(app.ui.waitCursorOn);
    ExpectNothingLeft();
}

TEST_F(ExtractionRunTest, PasswordOnlyWhenUsePwAsksAndThePidIsRight) {
    const struct {
        const char* children;
        bool extracted;
    } cases[] = {
        {"<UsePW>1</UsePW>\r\n<pid>%PID%</pid>\r\n", true},
        {"<pid>%PID%</pid>\r\n<UsePW> +1</UsePW>\r\n", true},  // order and atoi's reading
        {"<UsePW>1</UsePW>\r\n<pid>%PID% </pid>\r\n", false},  // the blank is hashed too
        {"<UsePW>1</UsePW>\r\n<pid>0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1</pid>\r\n", false},
        {"<UsePW>1</UsePW>\r\n", false},                      // no pid: empty password
        {"<UsePW>0</UsePW>\r\n<pid>%PID%</pid>\r\n", false},  // no password given at all
        {"<UsePW>yes</UsePW>\r\n<pid>%PID%</pid>\r\n", false},
    };
    const std::uint32_t allBytes = 24u + 108894u + 16u;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children);
        callback = RecordingCallback();
        exitCode = -1;
        std::string children = c.children;
        const auto at = children.find("%PID%");
        if (at != std::string::npos) children.replace(at, 5, kFixturePid);
        // setup.exe is no program: had it been extracted, its start would fail with a system
        // error code as exit code. Not extracted, the run ends at the first entry.
        RunPackage(Block("<Run>setup.exe</Run>\r\n" + children),
                   FixtureArchive("infozip-protected.zip"));
        if (c.extracted) {
            EXPECT_EQ(callback.bytesWritten, allBytes);
            EXPECT_NE(exitCode, 0);
            EXPECT_NE(exitCode, kExitInvalidPassword);
        } else {
            // One wrong password in 256 passes an entry's check byte (the fixture's encryption
            // headers are random); that entry then fails its CRC and reads as damaged.
            EXPECT_LT(callback.bytesWritten, allBytes);
            EXPECT_TRUE(callback.ended.empty());
            EXPECT_TRUE(exitCode == kExitInvalidPassword || exitCode == kExitFileCorrupt)
                << exitCode;
        }
        EXPECT_TRUE(app.ui.shown.empty());
        ExpectNothingLeft();
    }
}

TEST_F(ExtractionRunTest, MissingProgramStartsNothingAndSaysSoThroughTheExitCode) {
    for (const char* run : {"nothere.exe", "docs\\nothere.exe", "empty"}) {
        SCOPED_TRACE(run);
        callback = RecordingCallback();
        exitCode = -1;
        RunPackage(Block(std::string("<Run>") + run + "</Run>\r\n"),
                   FixtureArchive("infozip-plain.zip"));
        EXPECT_EQ(callback.ended.size(), 5u);
        // "empty" is a folder: it exists, but starting it fails and reports the system's error.
        if (std::string(run) == "empty")
            EXPECT_NE(exitCode, 0);
        else
            EXPECT_EQ(exitCode, kExitProgramNotFound);
        EXPECT_TRUE(app.ui.shown.empty());
        ExpectNothingLeft();
    }
}

TEST_F(ExtractionRunTest, AViewThatReportsFailuresIsToldWhyNothingWasStarted) {
    const struct {
        const char* children;
        const char* archive;
        bool reports;
        std::string message;  // the first line; empty for none
        std::vector<int> exitCodes;
    } cases[] = {
        {"<Run>docs\\nothere.exe</Run>\r\n",
         "infozip-plain.zip",
         true,
         "The program docs\\nothere.exe is not in the package.",
         {kExitProgramNotFound}},
        {"<Run>docs\\nothere.exe</Run>\r\n",
         "infozip-plain.zip",
         false,
         "",
         {kExitProgramNotFound}},
        // No pid: the first entry fails (its check byte or, one time in 256, its CRC).
        {"<Run>setup.exe</Run>\r\n<UsePW>1</UsePW>\r\n",
         "infozip-protected.zip",
         true,
         "The package is damaged or cannot be read.",
         {kExitInvalidPassword, kExitFileCorrupt}},
        {"<Run>setup.exe</Run>\r\n<UsePW>1</UsePW>\r\n",
         "infozip-protected.zip",
         false,
         "",
         {kExitInvalidPassword, kExitFileCorrupt}},
        // A block that does not parse: a console tells why as a popup does.
        {"<Run>setup.exe</Ru>\r\n",
         "infozip-plain.zip",
         true,
         kDamagedPackageMessage,
         {kExitFileCorrupt}},
        {"<Run>setup.exe</Ru>\r\n", "infozip-plain.zip", false, "", {kExitFileCorrupt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.children) + (c.reports ? " reported" : " not reported"));
        WindowlessView windowless(c.reports);
        view = &windowless;
        app.ui.shown.clear();
        RunPackage(Block(c.children), FixtureArchive(c.archive));
        EXPECT_NE(std::find(c.exitCodes.begin(), c.exitCodes.end(), exitCode), c.exitCodes.end())
            << exitCode;
        if (c.message.empty()) {
            EXPECT_TRUE(app.ui.shown.empty());
        } else {
            ASSERT_EQ(app.ui.shown.size(), 1u);
            EXPECT_EQ(app.ui.shown[0].text.substr(0, app.ui.shown[0].text.find('\n')), c.message);
        }
        ExpectNothingLeft();
    }
    view = nullptr;
}

TEST_F(ExtractionRunTest, ProgramGetsArgumentsQuotedWhereNeededSourceLastAndItsExitCodeIsKept) {
    // The recorder lies beside the extraction folder; Run reaches it from there.
    const std::string recorder = scratch / kRecorderProgram;
    std::filesystem::copy_file(testsupport::BinPath(kRecorderProgram), recorder);
    const std::string record = scratch / "record.txt";
    arguments = {"Z:\\somewhere\\package.exe", record, "7", "/S", "a b"};
    targetRoot = CorePath(scratch.Path());
    RunPackage(Block(std::string("<Run>..\\") + kRecorderProgram + "</Run>\r\n"),
               FixtureArchive("infozip-plain.zip"));
    EXPECT_EQ(exitCode, 7);
    EXPECT_TRUE(app.ui.shown.empty());

    std::istringstream lines(testsupport::ReadWholeFile(record));
    std::vector<std::string> recorded;
    for (std::string line; std::getline(lines, line);) recorded.push_back(line);
    ASSERT_EQ(recorded.size(), 7u);
#ifdef _WIN32
    // Every launcher argument but element 0, quoted only when it holds a space, then the source
    // argument, always quoted, one space each.
    EXPECT_EQ(recorded[0], "\"" + scratch.Path() + "\\vq_ext_temp_0\\..\\" + kRecorderProgram +
                               "\" " + QuoteArgument(record) +
                               " 7 /S \"a b\" \"SFXSOURCE:" + packagePath + "\" ");
#endif
    // The program runs in the extraction folder, which the run then deleted.
    EXPECT_EQ(recorded[1], scratch / "vq_ext_temp_0");
    EXPECT_EQ(std::vector<std::string>(recorded.begin() + 2, recorded.end()),
              (std::vector<std::string>{record, "7", "/S", "a b", "SFXSOURCE:" + packagePath}));
    ExpectNothingLeft();
}

TEST_F(ExtractionRunTest, ArchiveThatCannotBeOpenedIsReportedAndLeavesNoFolder) {
    std::string damaged = FixtureArchive("infozip-plain.zip");
    const auto central = damaged.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    damaged[central + 3] = '\x03';  // the first central header's signature
    const struct {
        std::string archive, message;
    } cases[] = {
        {damaged, "Damaged or not a zip file"},
        {"",
         "The central directory was not found in the archive (or you were trying to open "
         "not the last disk of a multi-disk archive)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        app.ui.shown.clear();
        RunPackage(Block("<Run>setup.exe</Run>\r\n"), c.archive);
        ASSERT_EQ(app.ui.shown.size(), 1u);
        EXPECT_EQ(app.ui.shown[0].text, c.message);
        EXPECT_EQ(app.ui.shown[0].caption, "setup");
        EXPECT_EQ(app.ui.shown[0].style, platform::kMessageBoxOk | platform::kIconExclamation);
        EXPECT_TRUE(callback.ended.empty());
        EXPECT_EQ(exitCode, kExitFileCorrupt);
        EXPECT_FALSE(app.ui.waitCursorOn);
        ExpectNothingLeft();
    }
}

TEST_F(ExtractionRunTest, CancelledRunExtractsNothingMoreStartsNothingAndSaysSo) {
    cancelFlagSet = true;
    for (const bool duringExtraction : {false, true}) {
        SCOPED_TRACE(duringExtraction ? "during extraction" : "before the run");
        callback = RecordingCallback();
        app.ui.shown.clear();
        cancelFlag = duringExtraction ? 0 : 1;
        if (duringExtraction) callback.cancelOnFirstBlock = &cancelFlag;
        RunPackage(Block("<Run>setup.exe</Run>\r\n"), FixtureArchive("infozip-plain.zip"));
        // Cancelled in the first file's first block, that entry is the last one tried.
        EXPECT_EQ(EndedNames(), duringExtraction ? std::vector<std::string>{"readme.txt"}
                                                 : std::vector<std::string>{});
        EXPECT_EQ(exitCode, kExitCancelled);  // setup.exe, no program, was never tried
        ASSERT_EQ(app.ui.shown.size(), 1u);
        EXPECT_EQ(app.ui.shown[0].text, "Extraction Cancelled");
        EXPECT_EQ(app.ui.shown[0].caption, "Status");
        EXPECT_EQ(app.ui.shown[0].style, platform::kMessageBoxOk | platform::kIconExclamation);
        ExpectNothingLeft();
    }
}

// A console's view whose Ctrl+C came after the last progress step.
class CancelledBeforeProgramView : public WindowlessView {
public:
    CancelledBeforeProgramView() : WindowlessView(true) {}
    bool ProgramMayStart() override { return false; }
};

TEST_F(ExtractionRunTest, CancelJustBeforeTheProgramStartsNothing) {
    std::filesystem::copy_file(testsupport::BinPath(kRecorderProgram), scratch / kRecorderProgram);
    const std::string record = scratch / "record.txt";
    arguments = {"package.exe", record, "7"};
    CancelledBeforeProgramView cancelled;
    view = &cancelled;
    RunPackage(Block(std::string("<Run>..\\") + kRecorderProgram + "</Run>\r\n"),
               FixtureArchive("infozip-plain.zip"));
    view = nullptr;
    EXPECT_EQ(exitCode, kExitCancelled);
    EXPECT_FALSE(testsupport::Exists(record));
    ASSERT_EQ(app.ui.shown.size(), 1u);
    EXPECT_EQ(app.ui.shown[0].text, "Extraction Cancelled");
    ExpectNothingLeft();
}

TEST_F(ExtractionRunTest, ArgumentABatchFileCannotTakeStartsNothingAndSaysSo) {
    testsupport::WriteWholeFile(scratch / "run.cmd", "@echo started> started.txt\r\n");
    for (const bool reports : {true, false}) {
        SCOPED_TRACE(reports ? "reported" : "silent");
        app.ui.shown.clear();
        arguments = {"package.exe", "/S", "line\nbreak"};
        WindowlessView windowless(reports);
        view = &windowless;
        RunPackage(Block("<Run>..\\run.cmd</Run>\r\n"), FixtureArchive("infozip-plain.zip"));
        view = nullptr;
        EXPECT_EQ(exitCode, kExitBadArguments);
        EXPECT_EQ(callback.ended.size(), 5u);
        ASSERT_EQ(app.ui.shown.size(), reports ? 1u : 0u);
        if (reports) {
            EXPECT_EQ(app.ui.shown[0].text, kArgumentRefusedMessage);
        }
        EXPECT_FALSE(testsupport::Exists(scratch / "started.txt"));
        ExpectNothingLeft();
        callback = RecordingCallback();
    }
}

TEST_F(ExtractionRunTest, ProgramWhoseEntryFailedIsNotStarted) {
    // hello.txt is no program: starting it fails with a system error code, which shows whether
    // the run tried. In bad-crc.zip the same entry is written whole but fails its CRC check.
    struct Case {
        const char* archive;
        bool startTried;
    };
    for (const Case& c : {Case{"py-deflated.zip", true}, Case{"bad-crc.zip", false}}) {
        SCOPED_TRACE(c.archive);
        exitCode = -1;
        const std::string archive = testsupport::ReadWholeFile(
            testsupport::Join(testsupport::FixturePath("zip"), c.archive));
        RunPackage(Block("<Run>hello.txt</Run>\r\n"), archive);
        if (c.startTried) {
            EXPECT_NE(exitCode, 0);
            EXPECT_NE(exitCode, kExitFileCorrupt);
        } else {
            EXPECT_EQ(exitCode, kExitFileCorrupt);
        }
        EXPECT_TRUE(app.ui.shown.empty());  // no popup, so nothing is said but the exit code
        ExpectNothingLeft();
    }
}

TEST_F(ExtractionRunTest, DamagedEntryEndsTheExtractionBeforeAnyLaterEntry) {
    // The protected fixture's first entry is damaged inside its data: the run ends there, so
    // neither the later entries nor the program (which would otherwise be tried) get anywhere.
    std::string archive = FixtureArchive("infozip-plain.zip");
    const auto local = archive.find(std::string("PK\x03\x04", 4));
    ASSERT_NE(local, std::string::npos);
    const std::size_t nameLength = static_cast<unsigned char>(archive[local + 26]) |
                                   static_cast<unsigned char>(archive[local + 27]) << 8;
    const std::size_t extraLength = static_cast<unsigned char>(archive[local + 28]) |
                                    static_cast<unsigned char>(archive[local + 29]) << 8;
    archive[local + 30 + nameLength + extraLength] ^= 0x55;  // readme.txt's first data byte
    RunPackage(Block("<Run>setup.exe</Run>\r\n"), archive);
    EXPECT_TRUE(callback.ended.empty());
    EXPECT_EQ(exitCode, kExitFileCorrupt);
    ExpectNothingLeft();
}

TEST_F(ExtractionRunTest, PackageWithoutDataSegmentIsCorrupt) {
    testsupport::WriteWholeFile(packagePath,
                                std::string(100000, 'I') + FixtureArchive("infozip-plain.zip"));
    CSFEFileExtractor driver(packagePath);
    Prepare(driver);
    driver.callback = &callback;
    exitCode = driver.ExtractAndRun();
    ASSERT_EQ(app.ui.shown.size(), 1u);
    EXPECT_EQ(app.ui.shown[0].text, "Data segment not found.");
    EXPECT_TRUE(callback.ended.empty());  // no configuration: nothing is extracted
    EXPECT_EQ(exitCode, kExitFileCorrupt);
    ExpectNothingLeft();
}

// Runs under a preloaded library (launcher_refused_times) that makes the file system refuse
// times or attributes below folders of these names; skipped where none is preloaded.
TEST_F(ExtractionRunTest, TimeOrAttributesRefusedByTheFileSystemDoNotStopTheRun) {
    const char* preloaded = std::getenv("LD_PRELOAD");
    if (preloaded == nullptr || std::string(preloaded).find("refusetimes") == std::string::npos)
        GTEST_SKIP() << "needs the refusing file system of launcher_refused_times";
    const std::string recorder = scratch / kRecorderProgram;
    std::filesystem::copy_file(testsupport::BinPath(kRecorderProgram), recorder);
    for (const char* refusing : {"refuses-times", "refuses-attributes"}) {
        SCOPED_TRACE(refusing);
        callback = RecordingCallback();
        const std::string base = scratch / refusing;
        std::filesystem::create_directory(base);
        testsupport::WriteWholeFile(base + "/probe", "x");
        ASSERT_FALSE(platform::SetFileTimes(base + "/probe", 0, 0) &&
                     platform::WriteAttributes(base + "/probe", platform::kAttributeReadOnly))
            << "the file system refuses nothing";
        const std::string record = scratch / "record.txt";
        arguments = {"package.exe", record, "7"};
        targetRoot = CorePath(base) + "\\";
        RunPackage(Block(std::string("<Run>..\\..\\") + kRecorderProgram + "</Run>\r\n"),
                   FixtureArchive("infozip-plain.zip"));
        // Every entry was written whole, and the program ran.
        EXPECT_EQ(EndedNames(),
                  (std::vector<std::string>{"readme.txt", "docs\\", "docs\\numbers.txt", "empty\\",
                                            "setup.exe"}));
        for (const auto& ended : callback.ended) EXPECT_TRUE(ended.complete) << ended.name;
        EXPECT_EQ(exitCode, 7);
        EXPECT_TRUE(app.ui.shown.empty());
        EXPECT_TRUE(testsupport::Exists(record));
        std::filesystem::remove(record);
    }
}

// A popup's stand-in: it owns the run's message boxes.
class OwningView : public IRunView {
public:
    void SetCaption(const std::string& text) override { caption = text; }
    void SetProgressRange(std::uint64_t) override {}
    void Hide() override {}
    platform::WindowHandle MessageOwner() const override { return const_cast<OwningView*>(this); }
    std::string caption;
};

TEST_F(ExtractionRunTest, BlockThatDoesNotParseIsDamageAndAnEmptyBlockKeepsTheDefaults) {
    const struct {
        std::string block;
        int exitCode;
    } cases[] = {
        {"<VQ_ZCD><Run>setup.exe</Run>", kExitFileCorrupt},          // the root never ends
        {"<VQ_ZCD><Run>setup.exe</Ru></VQ_ZCD>", kExitFileCorrupt},  // a mismatched end tag
        {"\x82\xA0garbage<", kExitFileCorrupt},                      // no markup at all
        {"", 0},  // length 0: no program, everything extracted and deleted, as before
    };
    for (const bool popup : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.block + (popup ? " (popup)" : " (silent)"));
            callback = RecordingCallback();
            app.ui.shown.clear();
            OwningView view;
            testsupport::WriteWholeFile(packagePath,
                                        Package(c.block, FixtureArchive("infozip-plain.zip")));
            CSFEFileExtractor driver(packagePath);
            Prepare(driver);
            driver.callback = &callback;
            if (popup) driver.view = &view;
            exitCode = driver.ExtractAndRun();
            EXPECT_EQ(exitCode, c.exitCode);
            if (c.exitCode == kExitFileCorrupt) {
                EXPECT_TRUE(callback.ended.empty());  // nothing extracted
                ASSERT_EQ(app.ui.shown.size(), popup ? 1u : 0u);
                if (popup) {
                    EXPECT_EQ(app.ui.shown[0].text, kDamagedPackageMessage);
                }
            } else {
                EXPECT_EQ(callback.ended.size(), 5u);
                EXPECT_TRUE(app.ui.shown.empty());
            }
            EXPECT_FALSE(app.ui.waitCursorOn);
            ExpectNothingLeft();
        }
    }
}

TEST_F(ExtractionRunTest, BaseFolderThatCannotTakeTheExtractionFolderGivesTheSystemsCode) {
    targetRoot = CorePath(scratch / "missing") + "\\";
    RunPackage(Block("<Run>setup.exe</Run>\r\n"), FixtureArchive("infozip-plain.zip"));
    EXPECT_TRUE(callback.ended.empty());
    EXPECT_NE(exitCode, 0);
    EXPECT_NE(exitCode, kExitFileCorrupt);
    EXPECT_FALSE(std::filesystem::exists(scratch / "missing"));
}
