// The demo's sample program: shows what a packaged program receives from the launcher (its
// command line, arguments and working folder), writes the same to hello-report.txt beside the
// package when asked with --report=PATH, and exits with the code given as --exit=N.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
extern "C" __declspec(dllimport) char* __stdcall GetCommandLineA();
#endif

int main(int argc, char** argv) {
    std::string report;
    int exitCode = 0;
#ifdef _WIN32
    report += std::string("command line: ") + GetCommandLineA() + "\n";
#endif
    report += "working folder: " + std::filesystem::current_path().string() + "\n";
    std::string reportPath;
    for (int i = 0; i < argc; ++i) {
        report += "argument " + std::to_string(i) + ": [" + argv[i] + "]\n";
        if (std::strncmp(argv[i], "--exit=", 7) == 0) exitCode = std::atoi(argv[i] + 7);
        if (std::strncmp(argv[i], "--report=", 9) == 0) reportPath = argv[i] + 9;
    }
    report += "exit code: " + std::to_string(exitCode) + "\n";
    std::fputs(report.c_str(), stdout);
    if (!reportPath.empty()) std::ofstream(reportPath, std::ios::binary) << report;
    return exitCode;
}
