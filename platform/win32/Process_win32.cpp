// Process start and the message-dispatching wait over CreateProcessW and MsgWaitForMultipleObjects.
#include <windows.h>

#include <vector>

#include "platform/Process.h"
#include "platform/win32/Handles.h"
#include "platform/win32/WideText.h"

namespace platform {

struct CProcess::State {
    NullKernelHandle process;
};

CProcess::CProcess() : state(std::make_unique<State>()) {}

CProcess::~CProcess() = default;

std::uint32_t CProcess::Start(const std::string& commandLine, const std::string& workingFolder,
                              int showCommand) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    // CreateProcessW may write into its command line, so it gets a copy of its own.
    const WideString wideLine = Wide(commandLine);
    std::vector<wchar_t> buffer(wideLine.begin(), wideLine.end());
    buffer.push_back(L'\0');
    const WideString folder = Wide(workingFolder);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return GetLastError();
    NullKernelHandle thread(info.hThread);
    state->process.reset(info.hProcess);
    return 0;
}

void CProcess::WaitDispatchingMessages() {
    if (!state->process) return;
    HANDLE process = state->process.get();
    for (;;) {
        DWORD result = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
        if (result != WAIT_OBJECT_0 + 1) return;  // ended, or the wait failed
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The launcher's windows must not be clicked while the program runs.
            if (message.message == WM_MOUSEMOVE || message.message == WM_LBUTTONDOWN ||
                message.message == WM_LBUTTONUP)
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

std::uint32_t CProcess::ExitCode() {
    DWORD code = 0;
    if (state->process) GetExitCodeProcess(state->process.get(), &code);
    return code;
}

}  // namespace platform
