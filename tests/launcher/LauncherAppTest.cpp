// The application object: the switch search, "/T:" and "/S" at start-up, the exit code, and the
// naming of the extraction folder below the "/T:" folder.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "LauncherTestSupport.h"
#include "common/TestSupport.h"
#include "launcher/LauncherApp.h"
#include "launcher/RunFailure.h"
#include "launcher/SFEFileExtractor.h"
#include "platform/FileSystem.h"

namespace {

// The folder in the form the system calls take it (the core writes backslashes everywhere).
std::string WithBackslash(const std::string& folder) { return folder + "\\"; }

}  // namespace

TEST(FindArgumentTest, FirstArgumentContainingTheSwitchInUpperCase) {
    const struct {
        std::vector<std::string> arguments;
        const char* switchText;
        const char* expected;
    } cases[] = {
        {{"setup.exe", "/T:C:\\Out"}, "/T:", "/T:C:\\Out"},
        {{"setup.exe", "/t:C:\\Out"}, "/T:", "/t:C:\\Out"},       // argument compared in upper case
        {{"setup.exe", "/T:C:\\Out"}, "/t:", "/T:C:\\Out"},       // switch compared in upper case
        {{"setup.exe", "x/T:C:\\Out"}, "/T:", "x/T:C:\\Out"},     // found anywhere inside
        {{"setup.exe", "/T:C:/Setup"}, "/S", "/T:C:/Setup"},      // "/S" inside "/SETUP"
        {{"Z:\\pkg/Setup.exe", "a"}, "/S", "Z:\\pkg/Setup.exe"},  // element 0 takes part
        {{"setup.exe", "/T:one", "/T:two"}, "/T:", "/T:one"},     // only the first counts
        {{"setup.exe", "/s", "/S"}, "/S", "/s"},
        {{"setup.exe", "T:", "S"}, "/T:", ""},
        {{"setup.exe"}, "/S", ""},
        {{}, "/S", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switchText + (" in " + (c.arguments.empty() ? "" : c.arguments.back())));
        RecordingLauncherApp app(c.arguments);
        EXPECT_EQ(app.FindArgument(c.switchText), c.expected);
    }
}

// Start-up runs on this test binary itself, which has no data segment: every run ends at the
// archive, so what is observed is the switch handling and the messages on the way.
TEST(StartUpTest, TargetSwitchSetsTheBaseFolderOnlyWhenItExists) {
    testsupport::ScratchFolder scratch;
    const std::string missing = scratch / "missing";
    // The forms users type: relative to the current folder, with "." and "..", with a trailing
    // separator. Each comes back absolute and without a trailing separator, so that the clean-up
    // accepts the folder it made.
    const std::string inner = scratch / "inner";
    std::filesystem::create_directory(inner);
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path());
    const struct {
        std::vector<std::string> switches;
        std::string targetRoot;
    } cases[] = {
        {{"/T:" + scratch.Path()}, scratch.Path()},
        {{"/t:" + scratch.Path()}, scratch.Path()},
        {{"/T:" + scratch.Path() + "\\\\"}, scratch.Path()},  // trailing separators as typed
        // Three characters are dropped whatever they are: "x/T" leaves ":<folder>", not a folder.
        {{"x/T:" + scratch.Path()}, ""},
        {{"/T:" + missing}, ""},
        // Only the first "/T:" counts, even when a later one would name a folder.
        {{"/T:" + missing, "/T:" + scratch.Path()}, ""},
        {{"/T:"}, ""},
        {{}, ""},
        {{"/T:inner"}, inner},
        {{"/T:inner/."}, inner},
        {{"/T:inner/../inner/"}, inner},
        {{"/T:."}, scratch.Path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches.empty() ? "none" : c.switches[0]);
        std::vector<std::string> arguments{"setup.exe", "/S"};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
        RecordingLauncherApp app(arguments);
        app.exitCode = 9;
        EXPECT_FALSE(app.StartUp());
        EXPECT_EQ(app.targetRoot, c.targetRoot);
        EXPECT_EQ(app.silent, 1);
        EXPECT_EQ(app.exitCode, kExitFileCorrupt);  // no data segment in this binary
    }
    std::filesystem::current_path(previousFolder);
    // The failed runs left no extraction folder behind in the "/T:" folder.
    EXPECT_FALSE(testsupport::Exists(scratch / "vq_ext_temp_0"));
}

TEST(StartUpTest, PopupDecisionReadsThePackageOnceMoreUnlessSilent) {
    const struct {
        std::vector<std::string> arguments;
        int silent;
        std::size_t segmentMessages;  // "Data segment not found." once per reading of the package
    } cases[] = {
        {{"setup.exe", "/S"}, 1, 1},
        {{"setup.exe", "/T:C:/Setup"}, 1, 1},  // "/S" inside the "/T:" argument
        {{"setup.exe", "/s"}, 1, 1},
        {{"setup.exe", "a", "b"}, 0, 2},  // the popup decision reads it, then the run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        RecordingLauncherApp app(c.arguments);
        EXPECT_FALSE(app.StartUp());
        EXPECT_EQ(app.silent, c.silent);
        std::size_t segmentMessages = 0;
        for (const auto& shown : app.ui.shown) {
            EXPECT_EQ(shown.caption, "setup");
            if (shown.text == "Data segment not found.") ++segmentMessages;
        }
        EXPECT_EQ(segmentMessages, c.segmentMessages);
        // Then the archive inside this binary cannot be opened, and that is said once.
        EXPECT_EQ(app.ui.shown.size(), c.segmentMessages + 1);
        EXPECT_FALSE(app.ui.waitCursorOn);
    }
}

TEST(ComputeExitCodeTest, QuitParameterWinsOverTheProgramsExitCode) {
    const struct {
        int lastQuitCode, exitCode, expected;
    } cases[] = {
        {0, 0, 0}, {0, 3, 3}, {0, -1, -1}, {5, 3, 5}, {-2, 3, -2}, {7, 0, 7},
    };
    for (const auto& c : cases) {
        RecordingLauncherApp app({"setup.exe"});
        app.lastQuitCode = c.lastQuitCode;
        app.exitCode = c.exitCode;
        EXPECT_EQ(app.ComputeExitCode(), c.expected) << c.lastQuitCode << " " << c.exitCode;
    }
}

TEST(ExtractionFolderNameTest, TrailingBackslashesOfTheBaseAreDropped) {
    testsupport::ScratchFolder scratch;
    const std::string expected = scratch.Path() + "\\vq_ext_temp_0";
    for (const std::string suffix : {"", "\\", "\\\\"}) {
        SCOPED_TRACE("suffix " + suffix);
        RecordingLauncherApp app({"setup.exe"});
        CSFEFileExtractor driver(scratch / "package.exe");
        driver.targetRoot = scratch.Path() + suffix;
        EXPECT_EQ(driver.MakeExtractionFolderName(), expected);
        // The folder is reserved at once, so another launcher cannot take the same name.
        EXPECT_TRUE(platform::ReadAttributes(expected) & platform::kAttributeDirectory);
        EXPECT_TRUE(platform::RemoveFolder(expected));
    }
}

TEST(ExtractionFolderNameTest, NamesInUseAreSkippedWhetherFilesOrFolders) {
    testsupport::ScratchFolder scratch;
    testsupport::WriteWholeFile(scratch / "vq_ext_temp_0", "a file");
    ASSERT_TRUE(platform::MakeFolder(scratch.Path() + "\\vq_ext_temp_1"));
    RecordingLauncherApp app({"setup.exe"});
    CSFEFileExtractor driver(scratch / "package.exe");
    driver.targetRoot = WithBackslash(scratch.Path());
    EXPECT_EQ(driver.MakeExtractionFolderName(), scratch.Path() + "\\vq_ext_temp_2");
    // The next launcher gets the next number, the reserved _2 being taken.
    EXPECT_EQ(driver.MakeExtractionFolderName(), scratch.Path() + "\\vq_ext_temp_3");
    EXPECT_EQ(testsupport::ReadWholeFile(scratch / "vq_ext_temp_0"), "a file");
}

TEST(ExtractionFolderNameTest, BaseThatCannotTakeTheFolderStillGivesTheFirstName) {
    testsupport::ScratchFolder scratch;
    const std::string base = scratch.Path() + "\\missing\\Out";
    for (const std::string suffix : {"", "\\", "\\\\"}) {
        RecordingLauncherApp app({"setup.exe"});
        CSFEFileExtractor driver(scratch / "package.exe");
        driver.targetRoot = base + suffix;
        EXPECT_EQ(driver.MakeExtractionFolderName(), base + "\\vq_ext_temp_0") << suffix;
    }
    EXPECT_FALSE(testsupport::Exists(scratch / "missing"));
}
