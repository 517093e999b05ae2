// The launcher's start-up sequence and exit code.
#include "launcher/LauncherApp.h"

#include "launcher/SFEFileExtractor.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

CLauncherApp::CLauncherApp(std::string appName, std::vector<std::string> arguments_)
    : CApplication(std::move(appName)), arguments(std::move(arguments_)) {}

std::string CLauncherApp::FindArgument(const std::string& switchText) const {
    const std::string wanted = platform::ToUpperAscii(switchText);
    for (const std::string& argument : arguments)
        if (platform::ToUpperAscii(argument).find(wanted) != std::string::npos) return argument;
    return {};
}

bool CLauncherApp::StartUp() {
    exitCode = 0;
    const std::string target = FindArgument("/T:");
    if (!target.empty()) {
        // The first three characters go whatever they are: the switch need not start the argument.
        std::string folder = target.size() > 3 ? target.substr(3) : std::string();
        // Made absolute and backslashed once, so that the program's folder, the clean-up's
        // drive rule and the folder's name all see the same path whatever form was typed.
        if (!folder.empty() && platform::ReadAttributes(folder) != platform::kInvalidAttributes)
            folder = platform::FullPath(folder);
        else
            folder.clear();
        while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
            folder.pop_back();
        if (!folder.empty()) targetRoot = folder + "\\";
    }
    silent = FindArgument("/S").empty() ? 0 : 1;

    CSFEFileExtractor driver;
    if (!silent) silent = driver.IsProgressHidden() ? 1 : 0;
    exitCode = silent ? RunSilently(driver) : RunWithPopup();
    return false;
}

int CLauncherApp::RunWithPopup() {
    CSFEFileExtractor driver;
    return driver.ExtractAndRun();
}

int CLauncherApp::RunSilently(CSFEFileExtractor& driver) { return driver.ExtractAndRun(); }

int CLauncherApp::RunWithView(IRunView& view, CZipActionCallback& progress, int& cancelFlag) {
    CSFEFileExtractor driver;
    driver.view = &view;
    driver.callback = &progress;
    driver.cancelFlag = &cancelFlag;
    return driver.ExtractAndRun();
}

int CLauncherApp::ComputeExitCode() {
    const int quitCode = CApplication::ExitInstance();
    return quitCode != 0 ? quitCode : exitCode;
}
