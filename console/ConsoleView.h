// The console package's view of a run: its progress as one line on standard error, the program
// given the launcher's console and standard handles, and the console's end.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "console/ConsoleLine.h"
#include "launcher/RunView.h"
#include "zip/ZipCallback.h"

class CConsoleView : public IRunView {
public:
    explicit CConsoleView(CConsoleLine& line) : line(line) {}

    // Whether the extraction's progress is shown (Prog 1, no "/S", standard error a console).
    void ShowProgress(bool on) { progressWanted = on; }
    // Bytes extracted so far; the line changes when the whole percentage does.
    void ProgressTo(std::uint64_t bytesDone);

    void SetCaption(const std::string& caption) override { this->caption = caption; }
    void SetProgressRange(std::uint64_t totalBytes) override { this->totalBytes = totalBytes; }
    // The program is about to start: the progress line ends, so its output starts a line.
    void Hide() override;
    platform::WindowHandle MessageOwner() const override { return nullptr; }
    bool ReportsFailures() const override { return true; }
    bool PassesStandardHandles() const override { return true; }
    void SetSessionEndCleanup(std::function<void()> cleanup) override;

    // The run is over, its own clean-up done.
    void RunEnded();
    // On the system's thread when the console is closed or the session ends, shortly before the
    // system ends this process (after the caller gave the run its grace to end by itself): the
    // session-end clean-up the run registered runs, unless the run has ended.
    void OnConsoleEnd();

private:
    CConsoleLine& line;
    bool progressWanted = false;
    std::string caption;
    std::uint64_t totalBytes = 0;
    int percentShown = -1;

    std::mutex endMutex;  // the console's end comes on a thread of its own
    std::function<void()> endCleanup;
    bool runEnded = false;
};

// The archive reader's progress callback for the console view: never asks to stop.
class CConsoleProgress : public CZipActionCallback {
public:
    explicit CConsoleProgress(CConsoleView& view) : view(view) {}
    bool OnProgress(std::uint32_t bytes) override;

private:
    CConsoleView& view;
    std::uint64_t runningTotal = 0;
};
