// Starting the extracted program (a batch file through the system's cmd.exe) and waiting for it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Process.h"

// Returned, without starting anything, when the command line would exceed the system's limit,
// or cmd.exe's for a batch file (the Windows code ERROR_FILENAME_EXCED_RANGE, on every platform:
// it becomes the exit code).
constexpr int kErrorCommandLineTooLong = 206;
// The longest line cmd.exe runs, in UTF-16 units; a longer one it refuses after it has started.
constexpr std::size_t kMaxBatchCommandLine = 8191;

// Starts programPath (a batch file through cmd.exe) with argumentText (written for its kind, see
// launcher/ProgramArguments.h) from workingFolder (empty: ours) and, when wait is set, waits for it
// while window messages are dispatched. Show mode 0 normal, 1 minimized, 2 maximized, anything else
// hidden. The scope says whether the wait covers the processes the program starts. A lock given is
// handed to the program (platform::CProcess::ShareLock); handles says whether it gets the
// launcher's standard handles. Returns the program's exit code, or the system's error code when it
// cannot be started.
int RunProgram(const std::string& programPath, const std::string& argumentText,
               const std::string& workingFolder, bool wait, int showMode,
               platform::WaitScope scope = platform::WaitScope::program,
               const platform::IShareableLock* lockToShare = nullptr,
               platform::StandardHandles handles = platform::StandardHandles::notPassed);

// The command line RunProgram starts for a program: the quoted program path, one space and the
// argument text; the bare program path when there is no argument text. A batch file's line is
// BuildBatchCommandLine's, with the system's cmd.exe.
std::string BuildCommandLine(const std::string& programPath, const std::string& argumentText);
