// End-to-end helper run under Wine: starts the command line that follows its own name exactly as
// the caller quoted it, waits for it, and prints the started program's whole 32-bit exit code
// (the exit status Wine hands back to Linux keeps only the low 8 bits: 1392 would read as 112).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The command line behind element 0, which the runtime ends at the closing quotation mark when
// it starts with one, else at the first blank.
const wchar_t* AfterProgramName(const wchar_t* line) {
    if (*line == L'"') {
        for (++line; *line && *line != L'"'; ++line) {
        }
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

}  // namespace

int main() {
    std::wstring commandLine = AfterProgramName(GetCommandLineW());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("could not start the program: error %lu\n", GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    std::printf("exit code of the started program: %lu\n", exitCode);
    return 0;
}
