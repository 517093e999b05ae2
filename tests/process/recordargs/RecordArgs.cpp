// A program for the process tests: records how it was started and exits with the code it is told.
// Usage: recordargs <record file> <exit code> [more arguments...]
// The record holds one line each: the raw command line (Windows; "-" elsewhere), the working
// folder, then every argument from the first on.
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    std::FILE* record = std::fopen(argv[1], "wb");
    if (!record) return 101;
#ifdef _WIN32
    std::fprintf(record, "%s\n", GetCommandLineA());
#else
    std::fprintf(record, "-\n");
#endif
    std::error_code error;
    std::fprintf(record, "%s\n", std::filesystem::current_path(error).string().c_str());
    for (int i = 1; i < argc; ++i) std::fprintf(record, "%s\n", argv[i]);
    std::fclose(record);
    return std::atoi(argv[2]);
}
