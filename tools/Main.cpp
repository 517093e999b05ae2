// Entry point of sfxpack.
#include <string>
#include <vector>

#include "tools/Cli.h"

// Every argument after the program name goes to RunCommandLine, whose result becomes the exit
// code.
int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return sfxpack::RunCommandLine(arguments);
}
