// The launcher's entry point on Windows: the application object with its progress popup.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/LauncherApp.h"
#include "platform/CommandLine.h"
#include "platform/FileSystem.h"
#include "ui/LauncherDlg.h"

namespace {

// The application's name is the launcher's file name without its extension.
std::string NameOfModule() {
    std::string name = platform::ModulePath();
    std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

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

// Load system DLLs from the system folder only, never from the package's own folder (a
// downloads folder may hold planted DLLs). The call is looked up because Vista and Windows 7
// without its loader update lack it; there the current folder at least leaves the search.
void RestrictDllSearch() {
    using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // Through void(*)(): the one function pointer type GCC lets any other be cast from.
    const auto setDefaultDirectories = reinterpret_cast<SetDefaultDirectories>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefaultDirectories == nullptr || !setDefaultDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        SetDllDirectoryA("");
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    RestrictDllSearch();
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    CWindowsLauncherApp app(NameOfModule(), platform::CommandLineArguments(__argc, __argv));
    return app.Run();
}
