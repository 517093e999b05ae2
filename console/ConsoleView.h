// The console package's view of a run: its progress as one line on standard error, the program
// given the launcher's console and standard handles, and the console's end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "console/ConsoleLine.h"
#include "launcher/RunView.h"
#include "zip/archive/ZipCallback.h"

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
    bool ProgramMayStart() override;

    // Ctrl+C, Ctrl+Break or the console's close, on the system's thread: before the program has
    // started it cancels the run, as Esc does in the popup, and true is returned; afterwards the
    // event is the program's own and false is returned.
    bool RequestCancel();
    bool CancelRequested() const { return phase.load() == Phase::cancelled; }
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

    // Moves once, from extracting to either cancelled or programStarted, whichever comes first.
    enum class Phase { extracting, cancelled, programStarted };
    std::atomic<Phase> phase{Phase::extracting};

    std::mutex endMutex;  // the console's end comes on a thread of its own
    std::function<void()> endCleanup;
    bool runEnded = false;
};

// The archive reader's progress callback for the console view: asks to stop once the view was
// cancelled, setting the run's cancel flag first (on the run's own thread).
class CConsoleProgress : public CZipActionCallback {
public:
    CConsoleProgress(CConsoleView& view, int& cancelFlag) : view(view), cancelFlag(cancelFlag) {}
    bool OnProgress(std::uint32_t bytes) override;

private:
    CConsoleView& view;
    int& cancelFlag;
    std::uint64_t runningTotal = 0;
};
