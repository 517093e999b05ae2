// A program for the platform tests: records what the platform layer tells it about itself.
// Usage: platformargs <record file> [more arguments...]
// The record holds one line each: ModulePath(), TempFolder(), then every argument from
// CommandLineArguments() from the first on.
#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = platform::CommandLineArguments(argc, argv);
    if (arguments.size() < 2) return 100;
    std::string record = platform::ModulePath() + "\n" + platform::TempFolder() + "\n";
    for (std::size_t i = 1; i < arguments.size(); ++i) record += arguments[i] + "\n";
    try {
        CFile file(arguments[1], CFile::modeCreate | CFile::modeWrite);
        file.Write(record.data(), static_cast<std::uint32_t>(record.size()));
        file.Close();
    } catch (const CFileException&) {
        return 101;
    }
    return 0;
}
