// The popup's progress callback.
#include "ui/ProgressCallback.h"

#include "ui/LauncherDlg.h"

// Pumping messages right after the bar moves lets Esc or the close box set cancelRequested before
// it is read.
bool CProgressCallback::OnProgress(std::uint32_t bytes) {
    runningTotal += bytes;
    dialogPtr->progress.SetPos(runningTotal);
    dialogPtr->PumpWaitingMessages();
    return dialogPtr->cancelRequested == 0;
}
