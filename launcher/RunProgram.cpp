// Starting the extracted program and waiting for it, and the argument text it is given.
#include "launcher/RunProgram.h"

#include <cstdio>

#include "platform/Process.h"

namespace {

int ShowCommandFor(int showMode) {
    switch (showMode) {
        case 0:
            return platform::kShowNormal;
        case 1:
            return platform::kShowMinimized;
        case 2:
            return platform::kShowMaximized;
        default:
            return platform::kShowHide;
    }
}

}  // namespace

std::string BuildCommandLine(const std::string& programPath, const std::string& argumentText) {
    if (argumentText.empty()) return programPath;
    return "\"" + programPath + "\" " + argumentText;
}

int RunProgram(const std::string& programPath, const std::string& argumentText,
               const std::string& workingFolder, bool wait, int showMode, platform::WaitScope scope,
               const platform::IShareableLock* lockToShare, platform::StandardHandles handles) {
    std::string commandLine = BuildCommandLine(programPath, argumentText);
    // A line the system would refuse or cut could start the wrong program: start nothing.
    if (commandLine.size() + 1 > platform::kMaxCommandLine) return kErrorCommandLineTooLong;

    platform::CProcess process;
    if (lockToShare) process.ShareLock(*lockToShare);
    std::uint32_t error =
        process.Start(commandLine, workingFolder, ShowCommandFor(showMode), scope, handles);
    if (error != 0) return static_cast<int>(error);
    if (wait) process.WaitDispatchingMessages();
    return static_cast<int>(process.ExitCode());
}

std::string QuoteArgument(const std::string& argument) {
    // Programs that read their command line themselves (installers' "/S", batch files' %1) see
    // an argument as it is written, so only one that would not survive the splitting is quoted.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count literally unless a quotation mark follows them: then each is doubled
        // and the mark itself escaped.
        if (c == '"') backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Doubled before the closing mark, so that "C:\Out\" does not escape it.
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

std::string BuildLauncherArguments(const std::vector<std::string>& argumentVector) {
    std::string text;
    for (std::size_t i = 1; i < argumentVector.size(); ++i)
        text += QuoteArgument(argumentVector[i]) + " ";
    return text;
}

void AppendSourceArgument(std::string& argumentText, const std::string& modulePath) {
    argumentText += QuoteArgument("SFXSOURCE:" + modulePath) + " ";
}
