// End-to-end helper: starts a command line in a new process group of its own console, waits
// until the file PATH exists (the program inside has started), sends the group Ctrl+Break and
// waits for the started process. With --ctrl-c the command runs in our own group (a new group
// ignores Ctrl+C) and the whole console gets Ctrl+C, which we ignore ourselves. Prints "exit code
// of the started program: N", or why it could not; exit code 1 when something failed before the
// event was sent. Usage: sendbreak [--ctrl-c] PATH COMMAND LINE...
#include <windows.h>

#include <cstdio>
#include <string>

#include "HelperText.h"

namespace {

// A handler, not SetConsoleCtrlHandler(nullptr, TRUE): that one the started process would inherit.
BOOL WINAPI IgnoreControlC(DWORD event) { return event == CTRL_C_EVENT; }

}  // namespace

int main(int argc, char** argv) {
    const bool controlC = argc > 1 && std::string(argv[1]) == "--ctrl-c";
    const int first = controlC ? 2 : 1;
    if (argc < first + 2) return 2;
    const std::string started = argv[first];
    // A console of our own: Wine gives a program started without a terminal one that cannot
    // deliver control events.
    FreeConsole();
    if (!AllocConsole()) {
        std::printf("AllocConsole failed: error %lu\n", GetLastError());
        return 1;
    }
    std::wstring commandLine = helpertext::SkipArguments(GetCommandLineW(), first + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (controlC) SetConsoleCtrlHandler(IgnoreControlC, TRUE);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                        controlC ? 0 : CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                        &process)) {
        std::printf("could not start the program: error %lu\n", GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);
    for (int waited = 0; GetFileAttributesA(started.c_str()) == INVALID_FILE_ATTRIBUTES; ++waited) {
        if (waited == 6000 || WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
            std::printf("the program did not start\n");
            TerminateProcess(process.hProcess, 1);
            return 1;
        }
    }
    const DWORD group = controlC ? 0 : process.dwProcessId;
    if (!GenerateConsoleCtrlEvent(controlC ? CTRL_C_EVENT : CTRL_BREAK_EVENT, group)) {
        std::printf("GenerateConsoleCtrlEvent failed: error %lu\n", GetLastError());
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    std::printf("event sent\n");
    WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    std::printf("exit code of the started program: %lu\n", exitCode);
    return 0;
}
