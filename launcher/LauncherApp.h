// The launcher's application object: reads the switches, decides on the popup, runs the
// extraction and turns its outcome into the process exit code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Application.h"

class CSFEFileExtractor;
class CZipActionCallback;
class IRunView;

class CLauncherApp : public CApplication {
public:
    // arguments: the runtime's argument vector; element 0 is the launcher's path as typed.
    CLauncherApp(std::string appName, std::vector<std::string> arguments);

    // The start-up hook: the whole run. Always false, so no message loop of ours ever runs.
    bool InitInstance() override { return StartUp(); }
    bool StartUp();
    // The exit hook: the quit request's parameter when non-zero, else exitCode.
    int ExitInstance() override { return ComputeExitCode(); }
    int ComputeExitCode();

    // The first argument (the launcher's own path included) that contains the switch, compared
    // in upper case anywhere inside the argument; empty when none does.
    std::string FindArgument(const std::string& switchText) const;

    // The run as a popup performs it, with the popup's view, progress callback and cancel flag.
    int RunWithView(IRunView& view, CZipActionCallback& progress, int& cancelFlag);

    std::string
        targetRoot;  // from "/T:", absolute, no trailing separator; empty when absent or missing
    int silent = 0;  // no progress popup
    std::int32_t exitCode = 0;  // the run's exit code: the program's own, or why none was started

protected:
    // Shows the progress popup modally; the popup performs the run. Without a window system
    // the run goes on silently. Returns the run's exit code.
    virtual int RunWithPopup();
    // The run without progress ("/S" or Prog 0) on the driver start-up made.
    virtual int RunSilently(CSFEFileExtractor& driver);

private:
    // Hands the driver what this launcher was started with.
    void PrepareDriver(CSFEFileExtractor& driver) const;

    std::vector<std::string> arguments;
};
