// The progress popup: shows the run's caption and progress, and lets the user cancel it.
#pragma once

#include <cstdint>

#include "launcher/RunView.h"
#include "platform/Dialog.h"
#include "platform/ProgressCtrl.h"

class CLauncherDlg : public CDialog, public IRunView {
public:
    // Posted to itself once the popup is up, so that the run starts with the popup shown.
    static constexpr unsigned WM_START_RUN = 0x0400 + 22;  // WM_USER + 22

    // run is performed once the popup is up; the popup ends when it returns.
    explicit CLauncherDlg(RunWithView run, platform::WindowHandle parent = nullptr);

    // Handles the waiting window messages, then idle processing; the progress callback calls it.
    void PumpWaitingMessages();

    void SetCaption(const std::string& caption) override;
    void SetProgressRange(std::uint64_t totalBytes) override;
    void Hide() override;
    platform::WindowHandle MessageOwner() const override;
    void SetSessionEndCleanup(std::function<void()> cleanup) override;
    // The session is ending: stop the run and clean up what can be cleaned up now, since the
    // process will be ended without running its own clean-up.
    void OnSessionEnd();

    // The exit code the run returned.
    int RunExitCode() const { return runExitCode; }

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

    bool WindowAlive() const;

    RunWithView run;
    std::function<void()> sessionEndCleanup;
    int runExitCode = 0;
    void* icon = nullptr;  // icon 128 of our own resources
};
