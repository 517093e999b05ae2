// The sfxpack command line: dispatch to the commands, usage text, exit codes.
#pragma once

#include <string>
#include <vector>

namespace sfxpack {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // the command ran and failed (or found failures)
constexpr int kExitUsage = 2;    // the command line was wrong

// Runs the tool on the arguments after the program name; returns the process exit code.
int RunCommandLine(const std::vector<std::string>& arguments);

}  // namespace sfxpack
