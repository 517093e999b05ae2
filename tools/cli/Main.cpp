// Entry point of sfxpack.
#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "tools/cli/Cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments = platform::CommandLineArguments(argc, argv);
    if (!arguments.empty()) arguments.erase(arguments.begin());  // the program's own name
    return sfxpack::RunCommandLine(arguments);
}
