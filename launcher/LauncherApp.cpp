// The launcher's start-up sequence and exit code.
#include "launcher/LauncherApp.h"

#include "launcher/SFEFileExtractor.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Text.h"

namespace {

// The folder of a "/T:" argument when it exists: absolute and without trailing separators, so
// that the program's folder, the clean-up's drive rule and the folder's name all see one form
// whatever form was typed; empty otherwise.
std::string TargetRootOf(const std::string& argument) {
    // The first three characters go whatever they are: the switch need not start the argument.
    const std::string folder = argument.size() > 3 ? argument.substr(3) : std::string();
    if (folder.empty() || platform::ReadAttributes(folder) == platform::kInvalidAttributes)
        return {};
    return platform::TrimTrailingSeparators(platform::FullPath(folder));
}

}  // namespace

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
    targetRoot = TargetRootOf(FindArgument("/T:"));
    silent = FindArgument("/S").empty() ? 0 : 1;

    CSFEFileExtractor driver;
    PrepareDriver(driver);
    if (!silent) silent = driver.IsProgressHidden() ? 1 : 0;
    // A start that finds its cache complete extracts nothing, so it shows nothing either.
    if (!silent && driver.IsCacheComplete()) silent = 1;
    exitCode = silent ? RunSilently(driver) : RunWithPopup();
    return false;
}

void CLauncherApp::PrepareDriver(CSFEFileExtractor& driver) const {
    driver.targetRoot = targetRoot;
    driver.arguments = arguments;
}

int CLauncherApp::RunWithPopup() {
    CSFEFileExtractor driver;
    PrepareDriver(driver);
    return driver.ExtractAndRun();
}

int CLauncherApp::RunSilently(CSFEFileExtractor& driver) { return driver.ExtractAndRun(); }

int CLauncherApp::RunWithView(IRunView& view, CZipActionCallback& progress, int& cancelFlag) {
    CSFEFileExtractor driver;
    PrepareDriver(driver);
    driver.view = &view;
    driver.callback = &progress;
    driver.cancelFlag = &cancelFlag;
    return driver.ExtractAndRun();
}

int CLauncherApp::ComputeExitCode() {
    const int quitCode = CApplication::ExitInstance();
    return quitCode != 0 ? quitCode : exitCode;
}
