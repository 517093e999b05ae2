// The launcher's entry point on Windows: the application object with its progress popup.
#include <windows.h>
#include <commctrl.h>

#include "app/AppStartup_win32.h"
#include "launcher/LauncherApp.h"
#include "platform/CommandLine.h"
#include "ui/LauncherDlg.h"

namespace {

class CWindowsLauncherApp : public CLauncherApp {
public:
    using CLauncherApp::CLauncherApp;

protected:
    int RunWithPopup() override {
        CLauncherDlg popup([this](IRunView& view, CZipActionCallback& progress, int& cancelFlag) {
            return RunWithView(view, progress, cancelFlag);
        });
        // No window station or no display: the popup cannot be made, and the run goes on
        // without it rather than not at all.
        if (popup.DoModal() == CDialog::kNotCreated) return CLauncherApp::RunWithPopup();
        return popup.RunExitCode();
    }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    RestrictDllSearch();
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    CWindowsLauncherApp app(NameOfModule(), platform::CommandLineArguments(__argc, __argv));
    return app.Run();
}
