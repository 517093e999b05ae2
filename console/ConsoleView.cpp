// The console package's view of a run.
#include "console/ConsoleView.h"

#include <utility>

void CConsoleView::ProgressTo(std::uint64_t bytesDone) {
    // Without a range there is nothing to show, and a zero total would divide by zero.
    if (!progressWanted || totalBytes == 0) return;
    const int percent =
        static_cast<int>(bytesDone >= totalBytes ? 100 : bytesDone * 100 / totalBytes);
    // percentShown starts at -1, so the first call always writes a line.
    if (percent == percentShown) return;
    percentShown = percent;
    line.ShowProgress(caption + ": " + std::to_string(percent) + "%");
}

void CConsoleView::Hide() {
    line.EndProgress();
    progressWanted = false;
}

bool CConsoleView::ProgramMayStart() {
    // True when this call moves the phase to programStarted or it was already there; false once a
    // cancel came first.
    Phase expected = Phase::extracting;
    return phase.compare_exchange_strong(expected, Phase::programStarted) ||
           expected == Phase::programStarted;
}

bool CConsoleView::RequestCancel() {
    // The mirror of ProgramMayStart: true when this call cancels or the run was already cancelled,
    // false once the program has started.
    Phase expected = Phase::extracting;
    return phase.compare_exchange_strong(expected, Phase::cancelled) ||
           expected == Phase::cancelled;
}

void CConsoleView::SetSessionEndCleanup(std::function<void()> cleanup) {
    std::lock_guard<std::mutex> lock(endMutex);
    endCleanup = std::move(cleanup);
}

void CConsoleView::RunEnded() {
    std::lock_guard<std::mutex> lock(endMutex);
    runEnded = true;
}

void CConsoleView::OnConsoleEnd() {
    std::lock_guard<std::mutex> lock(endMutex);
    // Under the lock: the run, should its program end now, starts its own clean-up after this one.
    if (!runEnded && endCleanup) std::exchange(endCleanup, {})();
}

bool CConsoleProgress::OnProgress(std::uint32_t bytes) {
    // The run's flag is set before stopping, so the run can tell a cancel from a read failure.
    if (view.CancelRequested()) {
        cancelFlag = 1;
        return false;
    }
    // Each call reports the bytes since the last one, so they are summed here.
    runningTotal += bytes;
    view.ProgressTo(runningTotal);
    return true;
}
