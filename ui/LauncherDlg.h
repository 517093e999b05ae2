// The progress popup: shows the run's caption and progress, and lets the user cancel it.
#pragma once

#include <cstdint>

#include "platform/Dialog.h"
#include "platform/ProgressCtrl.h"

class CLauncherDlg : public CDialog {
public:
    // Posted to itself once the popup is up, so that the run starts with the popup shown.
    static constexpr unsigned WM_START_RUN = 0x0400 + 22;  // WM_USER + 22

    explicit CLauncherDlg(platform::WindowHandle parent = nullptr);

    // Handles the waiting window messages, then idle processing; the progress callback calls it.
    void PumpWaitingMessages();

    int cancelRequested = 0;  // 1 after Esc or the close box; reset when the run starts
    CProgressCtrl progress;   // control 1002

protected:
    bool OnInitDialog() override;
    // Esc, the close box and the system menu only ask the run to stop; the popup stays.
    void OnCancel() override { cancelRequested = 1; }
    std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                            bool& handled) override;

private:
    void OnStartRun();
    void PaintMinimised();

    void* icon = nullptr;  // icon 128 of our own resources
};
