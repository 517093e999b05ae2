// The program's arguments from the wide command line.
#include <windows.h>

#include "platform/CommandLine.h"
#include "platform/win32/WideText.h"

namespace platform {

std::vector<std::string> CommandLineArguments(int, char**) {
    return SplitCommandLine(Narrow(GetCommandLineW()));
}

}  // namespace platform
