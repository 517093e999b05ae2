// The archive reader's progress callback for the popup: moves the bar over the whole run, keeps
// the popup responsive and reports the user's cancel request.
#pragma once

#include <cstdint>

#include "zip/archive/ZipCallback.h"

class CLauncherDlg;

class CProgressCallback : public CZipActionCallback {
public:
    // Called after every block written; false asks the reader to stop.
    bool OnProgress(std::uint32_t bytes) override;

    // Bytes reported over all entries of the run; 64-bit so that packages beyond 2 GiB keep
    // a correct bar (the control scales it).
    std::uint64_t runningTotal = 0;
    CLauncherDlg* dialogPtr = nullptr;
};
