// End-to-end helper run under Wine: starts the command line that follows its own name exactly as
// the caller quoted it, waits for it, and prints the started program's whole 32-bit exit code
// (the exit status Wine hands back to Linux keeps only the low 8 bits: 1392 would read as 112).
#include <windows.h>

#include <cstdio>
#include <string>

#include "HelperText.h"

int main() {
    std::wstring commandLine = helpertext::SkipArguments(GetCommandLineW(), 1);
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
