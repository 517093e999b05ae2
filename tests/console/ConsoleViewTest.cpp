// The console package's lines on standard error and its view of a run: the progress line, the
// messages, and what the console's end deletes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/ConsoleLine.h"
#include "console/ConsoleUserInterface.h"
#include "console/ConsoleView.h"

namespace {

// Collects every byte the CConsoleLine hands to its write callback, so each test compares exact
// output. The lambda captures this, so a copied or moved Recorder would keep writing into the
// original's string.
struct Recorder {
    std::string written;
    CConsoleLine line{[this](const std::string& text) { written += text; }};
};

}  // namespace

// The cases show how a message is flattened. Line breaks are collapsed, so "\n\n" inside the text
// becomes one space and a leading "\r\n" is dropped. Exactly one "\n" is added at the end. After
// progress texts, the message starts on a fresh line. Non-ASCII UTF-8 text passes through byte for
// byte.
TEST(ConsoleLineTest, MessagesAreSingleLinesAfterTheProgressLine) {
    const struct {
        std::vector<std::string> progress;  // shown before the message
        std::string message, written;
    } cases[] = {
        {{}, "Data segment not found.", "Data segment not found.\n"},
        {{},
         "The package is damaged or cannot be read.\n\nsub\\a.txt: Crc mismatched\n",
         "The package is damaged or cannot be read. sub\\a.txt: Crc mismatched\n"},
        {{}, "\r\nfirst\r\nsecond", "first second\n"},
        {{"t: 5%", "t: 10%"}, "Zażółć 漢字", "\rt: 5%\rt: 10%\nZażółć 漢字\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Recorder recorder;
        // Each progress text comes out with a leading "\r", so it overwrites the previous one on
        // the same line.
        for (const std::string& text : c.progress) recorder.line.ShowProgress(text);
        recorder.line.WriteMessage(c.message);
        EXPECT_EQ(recorder.written, c.written);
    }
}

// Only a repeat that directly follows the same text is dropped. After "other", the first message
// is written again. Every call still returns kResultOk.
TEST(ConsoleLineTest, TheSameMessageTwiceInARowIsWrittenOnce) {
    Recorder recorder;
    CConsoleUserInterface ui(recorder.line);
    for (const char* text :
         {"Data segment not found.", "Data segment not found.", "other", "Data segment not found."})
        EXPECT_EQ(ui.ShowMessageBox(text, "package", platform::kMessageBoxOk, nullptr),
                  platform::kResultOk);
    EXPECT_EQ(recorder.written, "Data segment not found.\nother\nData segment not found.\n");
}

// With a range of 1000, the running totals are 1, 5, 10, 500, 999 and 1000. These floor to 0, 0,
// 1, 50, 99 and 100 percent. The second 0 is not written again, and 99.9 shows as 99, not 100.
TEST(ConsoleViewTest, ProgressLineMovesByWholePercentsAndEndsBeforeTheProgram) {
    Recorder recorder;
    CConsoleView view(recorder.line);
    view.ShowProgress(true);
    view.SetCaption("Setup ż");
    view.SetProgressRange(1000);
    int cancelFlag = 0;
    CConsoleProgress progress(view, cancelFlag);
    for (std::uint32_t bytes : {1u, 4u, 5u, 490u, 499u, 1u}) EXPECT_TRUE(progress.Advance(bytes));
    // The first Hide ends the progress line with "\n". The second Hide adds nothing.
    view.Hide();
    view.Hide();
    progress.Advance(10);  // nothing more once the program is about to start
    EXPECT_EQ(recorder.written,
              "\rSetup ż: 0%\rSetup ż: 1%\rSetup ż: 50%\rSetup ż: 99%"
              "\rSetup ż: 100%\n");
}

// In both cases nothing is written, not even a closing "\n" from Hide. One case has progress
// switched off with a non-zero range. The other has progress wanted but a range of 0.
TEST(ConsoleViewTest, NoProgressWhenNotWantedOrNothingToExtract) {
    for (const bool wanted : {false, true}) {
        Recorder recorder;
        CConsoleView view(recorder.line);
        view.ShowProgress(wanted);
        view.SetCaption("t");
        view.SetProgressRange(wanted ? 0 : 100);
        int cancelFlag = 0;
        CConsoleProgress progress(view, cancelFlag);
        progress.Advance(100);
        view.Hide();
        EXPECT_EQ(recorder.written, "") << wanted;
    }
}

TEST(ConsoleViewTest, ReportsFailuresAndPassesStandardHandlesWithoutAWindow) {
    Recorder recorder;
    // The view is const, so these three queries must be callable on a const CConsoleView.
    const CConsoleView view(recorder.line);
    EXPECT_TRUE(view.ReportsFailures());
    EXPECT_TRUE(view.PassesStandardHandles());
    EXPECT_EQ(view.MessageOwner(), nullptr);
}

// A clean-up counts only while it is registered and the run has not ended. Registering an empty
// function takes it back. No registration means nothing runs.
TEST(ConsoleViewTest, ConsoleEndDeletesOnlyWhatARunStillHolds) {
    const struct {
        const char* what;
        bool registered, unregistered, runEnded;
        int cleanups;
    } cases[] = {
        {"a run that holds its folder", true, false, false, 1},
        {"a run that took its clean-up back", true, true, false, 0},
        {"a run that has ended", true, false, true, 0},
        {"no run yet", false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder recorder;
        CConsoleView view(recorder.line);
        int cleanups = 0;
        if (c.registered) view.SetSessionEndCleanup([&cleanups] { ++cleanups; });
        if (c.unregistered) view.SetSessionEndCleanup({});
        if (c.runEnded) view.RunEnded();
        // The second OnConsoleEnd checks that the clean-up runs at most once.
        view.OnConsoleEnd();
        view.OnConsoleEnd();  // log-off after close: the clean-up runs once
        EXPECT_EQ(cleanups, c.cleanups);
    }
}

// Whether a cancel takes effect depends on ProgramMayStart: before it has returned true, a cancel
// wins; after that, control events belong to the program.
TEST(ConsoleViewTest, ControlEventsCancelTheRunOnlyBeforeTheProgramStarts) {
    {
        SCOPED_TRACE("Ctrl+C while extracting");
        Recorder recorder;
        CConsoleView view(recorder.line);
        int cancelFlag = 0;
        CConsoleProgress progress(view, cancelFlag);
        EXPECT_TRUE(progress.Advance(10));
        // Before the program starts, RequestCancel answers true. By the time the next Advance
        // returns false, cancelFlag is 1 and ProgramMayStart refuses.
        EXPECT_TRUE(view.RequestCancel());
        EXPECT_TRUE(view.RequestCancel());   // a second Ctrl+C changes nothing
        EXPECT_FALSE(progress.Advance(10));  // the extraction stops at its next block
        EXPECT_EQ(cancelFlag, 1);
        EXPECT_FALSE(view.ProgramMayStart());
    }
    {
        SCOPED_TRACE("Ctrl+C after the program started");
        Recorder recorder;
        CConsoleView view(recorder.line);
        int cancelFlag = 0;
        CConsoleProgress progress(view, cancelFlag);
        EXPECT_TRUE(view.ProgramMayStart());
        // Once ProgramMayStart has returned true, RequestCancel answers false. It leaves both the
        // flag and CancelRequested untouched.
        EXPECT_FALSE(view.RequestCancel());  // the program's own
        EXPECT_TRUE(view.ProgramMayStart());
        EXPECT_FALSE(view.CancelRequested());
        EXPECT_EQ(cancelFlag, 0);
    }
}
