// End-to-end helper packed as a console package's program. Writes each argument to standard
// output as "argument N: [...]" (UTF-8, from 1 on), then copies standard input to standard output
// when --stdin is given, writes "program's standard error" to standard error and exits with
// --exit=N. With --break-wait=PATH it first creates PATH and waits (at most 60 s) for Ctrl+C or
// Ctrl+Break, writes "got Ctrl+Break" (or "got Ctrl+C") to standard error and exits with --exit.
// It reads and writes its handles with ReadFile and WriteFile, so bytes pass unchanged.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

HANDLE brokenEvent = nullptr;
DWORD receivedEvent = 0;

void Write(DWORD which, const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(which), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    receivedEvent = event;
    SetEvent(brokenEvent);
    return TRUE;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    int exitCode = 0;
    bool copyInput = false;
    std::string breakWait;
    for (int i = 1; i < count; ++i) {
        const std::string argument = Utf8(arguments[i]);
        Write(STD_OUTPUT_HANDLE, "argument " + std::to_string(i) + ": [" + argument + "]\n");
        if (argument.rfind("--exit=", 0) == 0) exitCode = std::stoi(argument.substr(7));
        if (argument == "--stdin") copyInput = true;
        if (argument.rfind("--break-wait=", 0) == 0) breakWait = argument.substr(13);
    }
    if (!breakWait.empty()) {
        brokenEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        SetConsoleCtrlHandler(OnControl, TRUE);
        HANDLE started = CreateFileA(breakWait.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(started);
        if (WaitForSingleObject(brokenEvent, 60000) != WAIT_OBJECT_0) return 101;
        Write(STD_ERROR_HANDLE,
              receivedEvent == CTRL_BREAK_EVENT ? "got Ctrl+Break\n" : "got Ctrl+C\n");
        return exitCode;
    }
    if (copyInput) {
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) &&
               read > 0)
            Write(STD_OUTPUT_HANDLE, std::string(buffer, read));
    }
    Write(STD_ERROR_HANDLE, "program's standard error\n");
    return exitCode;
}
