// The console launcher's entry point: the run with its lines on standard error and the program
// in the launcher's own console, with the launcher's standard handles.
#include <windows.h>

#include <chrono>

#include "app/AppStartup_win32.h"
#include "app/console/SessionEndWindow_win32.h"
#include "console/ConsoleLine.h"
#include "console/ConsoleUserInterface.h"
#include "console/ConsoleView.h"
#include "launcher/LauncherApp.h"
#include "launcher/SFEFileExtractor.h"
#include "platform/CommandLine.h"
#include "platform/StandardError.h"

namespace {

// The system ends a process about 5 s after the console's close, log-off or shut-down event; the
// program gets most of it to end, the clean-up the rest.
constexpr std::chrono::milliseconds kGraceForProgram{3000};

class CConsoleLauncherApp : public CLauncherApp {
public:
    CConsoleLauncherApp(std::string name, std::vector<std::string> arguments)
        : CLauncherApp(std::move(name), std::move(arguments)) {
        SetUserInterface(&userInterface);
    }

    CConsoleView& View() { return view; }

protected:
    int RunWithPopup() override {
        view.ShowProgress(platform::StandardErrorIsConsole());
        CConsoleProgress progress(view);
        int cancelFlag = 0;  // nothing cancels a console run: Ctrl+C belongs to the program
        return RunWithView(view, progress, cancelFlag);
    }
    int RunSilently(CSFEFileExtractor& driver) override {
        driver.view = &view;
        return driver.ExtractAndRun();
    }

private:
    CConsoleLine line{platform::WriteStandardError};
    CConsoleUserInterface userInterface{line};
    CConsoleView view{line, kGraceForProgram};
};

// Ctrl+C and Ctrl+Break reach every process of the console group, the program included: the
// launcher stays and cleans up after the program has ended.
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    if (auto* app = dynamic_cast<CConsoleLauncherApp*>(CApplication::Current()))
        app->View().OnConsoleEnd();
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
    CConsoleLauncherApp app(NameOfModule(), platform::CommandLineArguments(argc, argv));
    const CConsoleControlScope controlScope;
    CConsoleView& view = app.View();
    const CSessionEndWindow sessionEndWindow(app.GetAppName(), view);
    const int exitCode = app.Run();
    view.RunEnded();
    return exitCode;
}
