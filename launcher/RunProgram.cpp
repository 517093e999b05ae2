// Starting the extracted program and waiting for it, and the argument text it is given.
#include "launcher/RunProgram.h"

#include "launcher/ProgramArguments.h"
#include "platform/Process.h"
#include "platform/Unicode.h"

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
    const bool batchFile = KindOfProgram(programPath) == ProgramKind::batchFile;
    const std::string commandLine =
        batchFile
            ? BuildBatchCommandLine(platform::CommandInterpreterPath(), programPath, argumentText)
            : BuildCommandLine(programPath, argumentText);
    // A line the system would refuse or cut could start the wrong program: start nothing. Both
    // limits count UTF-16 units, as the system does.
    const std::size_t units = platform::Utf8ToUtf16(commandLine).size();
    if (units + 1 > platform::kMaxCommandLine || (batchFile && units > kMaxBatchCommandLine))
        return kErrorCommandLineTooLong;

    platform::CProcess process;
    if (lockToShare) process.ShareLock(*lockToShare);
    std::uint32_t error =
        process.Start(commandLine, workingFolder, ShowCommandFor(showMode), scope, handles);
    if (error != 0) return static_cast<int>(error);
    if (wait) process.WaitDispatchingMessages();
    return static_cast<int>(process.ExitCode());
}
