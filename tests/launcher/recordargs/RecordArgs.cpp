// A program for the process tests: records how it was started and exits with the code it is told.
// Usage: recordargs <record file> <exit code> [more arguments...]
// The record holds one line each, in UTF-8: the raw command line (Windows; "-" elsewhere), the
// working folder, then every argument from the first on. On Windows everything comes from the
// system's wide calls (GetCommandLineW, CommandLineToArgvW), converted by the system, so that
// the record shows what a program receives independently of the code under test.
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
std::string Utf8(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.pop_back();  // the terminator
    return result;
}

struct Started {
    std::string commandLine, workingFolder;
    std::vector<std::string> arguments;
    std::wstring recordPath;
};

Started HowWeWereStarted() {
    Started started;
    started.commandLine = Utf8(GetCommandLineW());
    wchar_t folder[32768];
    if (GetCurrentDirectoryW(32768, folder)) started.workingFolder = Utf8(folder);
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; arguments && i < count; ++i) started.arguments.push_back(Utf8(arguments[i]));
    if (arguments && count > 1) started.recordPath = arguments[1];
    LocalFree(arguments);
    return started;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    (void)argc, (void)argv;
    const Started started = HowWeWereStarted();
    if (started.arguments.size() < 3) return 100;
    std::FILE* record = _wfopen(started.recordPath.c_str(), L"wb");
    const std::string& commandLine = started.commandLine;
    const std::string& workingFolder = started.workingFolder;
    const std::vector<std::string>& arguments = started.arguments;
#else
    if (argc < 3) return 100;
    std::FILE* record = std::fopen(argv[1], "wb");
    const std::string commandLine = "-";
    std::error_code error;
    const std::string workingFolder = std::filesystem::current_path(error).string();
    const std::vector<std::string> arguments(argv, argv + argc);
#endif
    if (!record) return 101;
    std::fprintf(record, "%s\n%s\n", commandLine.c_str(), workingFolder.c_str());
    for (std::size_t i = 1; i < arguments.size(); ++i)
        std::fprintf(record, "%s\n", arguments[i].c_str());
    std::fclose(record);
    return std::atoi(arguments[2].c_str());
}
