// The console launcher's entry point: the run with its lines on standard error and the program
// in the launcher's own console, with the launcher's standard handles.
#include <string>

#include <windows.h>

#include "app/AppStartup_win32.h"
#include "app/console/SessionEndWindow_win32.h"
#include "console/ConsoleLine.h"
#include "console/ConsoleUserInterface.h"
#include "console/ConsoleView.h"
#include "launcher/LauncherApp.h"
#include "launcher/SFEFileExtractor.h"
#include "platform/CommandLine.h"
#include "platform/StandardError.h"
#include "platform/win32/Handles.h"

namespace {

// The system ends a process about 5 s after the console's close, log-off or shut-down event; the
// program gets most of it to end, the clean-up the rest.
constexpr DWORD kGraceForProgramMs = 3000;

class CConsoleLauncherApp : public CLauncherApp {
public:
    CConsoleLauncherApp(std::string name, std::vector<std::string> arguments)
        : CLauncherApp(std::move(name), std::move(arguments)) {
        SetUserInterface(&userInterface);
    }

    // On the system's thread when the console is closed or the session ends: the program got the
    // same event, so the run is given the grace to end and clean up by itself first.
    void OnConsoleEnd() {
        WaitForSingleObject(runEnded.get(), kGraceForProgramMs);
        view.OnConsoleEnd();
    }
    // Ctrl+C, Ctrl+Break or the console's end: cancels the run while it extracts; true when it
    // did, false when the program has started and the event is the program's.
    bool CancelRun() { return view.RequestCancel(); }
    void OnRunEnded() {
        view.RunEnded();
        SetEvent(runEnded.get());
    }

protected:
    int RunWithPopup() override {
        view.ShowProgress(platform::StandardErrorIsConsole());
        int cancelFlag = 0;
        CConsoleProgress progress(view, cancelFlag);
        return RunWithView(view, progress, cancelFlag);
    }
    int RunSilently(CSFEFileExtractor& driver) override {
        // No progress line, but Ctrl+C cancels a silent run as well.
        int cancelFlag = 0;
        CConsoleProgress progress(view, cancelFlag);
        driver.view = &view;
        driver.callback = &progress;
        driver.cancelFlag = &cancelFlag;
        return driver.ExtractAndRun();
    }

private:
    CConsoleLine line{platform::WriteStandardError};
    CConsoleUserInterface userInterface{line};
    CConsoleView view{line};
    platform::NullKernelHandle runEnded{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

CConsoleLauncherApp* CurrentConsoleApp() {
    return dynamic_cast<CConsoleLauncherApp*>(CApplication::Current());
}

void OnConsoleEnd() {
    if (CConsoleLauncherApp* app = CurrentConsoleApp()) app->OnConsoleEnd();
}

// Before the program starts, every event cancels the run (nothing started, everything deleted).
// Afterwards Ctrl+C and Ctrl+Break reach every process of the console group, the program
// included: the launcher stays and cleans up after the program has ended.
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (CConsoleLauncherApp* app = CurrentConsoleApp()) app->CancelRun();
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) OnConsoleEnd();
    return TRUE;
}

// The handler is removed before the application object it reaches goes.
class CConsoleControlScope {
public:
    CConsoleControlScope() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }
    ~CConsoleControlScope() { SetConsoleCtrlHandler(OnConsoleControl, FALSE); }
    CConsoleControlScope(const CConsoleControlScope&) = delete;
    CConsoleControlScope& operator=(const CConsoleControlScope&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
    RestrictDllSearch();
    const std::string appName = NameOfModule();
    CConsoleLauncherApp app(appName, platform::CommandLineArguments(argc, argv));
    const CConsoleControlScope controlScope;
    const CSessionEndWindow sessionEndWindow(appName, &OnConsoleEnd);
    const int exitCode = app.Run();
    app.OnRunEnded();
    return exitCode;
}
