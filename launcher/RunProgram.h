// Starting the extracted program and waiting for it, and the argument text it is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Process.h"

// Returned, without starting anything, when the command line would exceed the system's limit
// (the Windows code ERROR_FILENAME_EXCED_RANGE, on every platform: it becomes the exit code).
constexpr int kErrorCommandLineTooLong = 206;

// Starts programPath with argumentText from workingFolder (empty: ours) and, when wait is set,
// waits for it while window messages are dispatched. Show mode 0 normal, 1 minimized,
// 2 maximized, anything else hidden. The scope says whether the wait covers the processes the
// program starts. A lock given is handed to the program (platform::CProcess::ShareLock);
// handles says whether it gets the launcher's standard handles. Returns the program's exit code,
// or the system's error code when it cannot be started.
int RunProgram(const std::string& programPath, const std::string& argumentText,
               const std::string& workingFolder, bool wait, int showMode,
               platform::WaitScope scope = platform::WaitScope::program,
               const platform::IShareableLock* lockToShare = nullptr,
               platform::StandardHandles handles = platform::StandardHandles::notPassed);

// The command line RunProgram starts: the quoted program path, one space and the argument text;
// the bare program path when there is no argument text.
std::string BuildCommandLine(const std::string& programPath, const std::string& argumentText);

// An argument as the command line carries it, so that a program splitting it by the C runtime's
// rules gets it back unchanged: as it is, unless it is empty or holds a space, a tab or a
// quotation mark; then in quotation marks, with quotation marks inside escaped and the
// backslashes before one of them or before the closing mark doubled.
std::string QuoteArgument(const std::string& argument);

// The launcher's own arguments (argumentVector without its element 0), each passed through
// QuoteArgument and followed by one space.
std::string BuildLauncherArguments(const std::vector<std::string>& argumentVector);
// Appends the argument that tells the program where it came from: "SFXSOURCE:<modulePath>"
// passed through QuoteArgument, then one space.
void AppendSourceArgument(std::string& argumentText, const std::string& modulePath);
