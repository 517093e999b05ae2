// Process start and the message-dispatching wait over CreateProcessW and MsgWaitForMultipleObjects.
#include <windows.h>

#include <optional>
#include <vector>

#include "platform/LockFile.h"
#include "platform/Process.h"
#include "platform/win32/Handles.h"
#include "platform/win32/InheritedStandardHandles.h"
#include "platform/win32/MessageWait.h"
#include "platform/win32/ProcessJob.h"
#include "platform/win32/WideText.h"

namespace platform {

std::string CommandInterpreterPath() {
    // The buffer grows until the folder fits (GetSystemDirectoryW then returns its length).
    std::vector<wchar_t> folder(MAX_PATH);
    for (;;) {
        const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
        if (length == 0) return "";  // never a cmd.exe found elsewhere: the start fails
        if (length < folder.size()) return Narrow(folder.data(), length) + "\\cmd.exe";
        folder.resize(length + 1);
    }
}

struct CProcess::State {
    NullKernelHandle process;
    std::unique_ptr<CProcessJob> job;  // set while the program's descendants are followed
    const IShareableLock* sharedLock = nullptr;
};

CProcess::CProcess() : state(std::make_unique<State>()) {}

CProcess::~CProcess() = default;

std::uint32_t CProcess::Start(const std::string& commandLine, const std::string& workingFolder,
                              int showCommand, WaitScope scope, StandardHandles handles) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    // CreateProcessW may write into its command line, so it gets a copy of its own.
    const WideString wideLine = Wide(commandLine);
    std::vector<wchar_t> buffer(wideLine.begin(), wideLine.end());
    buffer.push_back(L'\0');
    const WideString folder = Wide(workingFolder);
    std::optional<CInheritedStandardHandles> standardHandles;
    if (handles == StandardHandles::passedOn) standardHandles.emplace(startup);
    PROCESS_INFORMATION info{};
    state->job.reset();
    if (scope == WaitScope::programAndDescendants) state->job = std::make_unique<CProcessJob>();
    // Suspended until it is in the job, so that nothing it starts escapes it.
    const DWORD flags = NORMAL_PRIORITY_CLASS | (state->job ? CREATE_SUSPENDED : 0);
    const BOOL inherit = standardHandles ? TRUE : FALSE;
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, inherit, flags, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return GetLastError();
    NullKernelHandle thread(info.hThread);
    state->process.reset(info.hProcess);
    if (state->sharedLock && state->sharedLock->IsHeld()) {
        // A copy that fails leaves the program protected by the tree's own in-use test alone.
        // Not inheritable: the lock says that the program lives, and its children (which the
        // tree's in-use test covers while they use the folder) must not keep it, and its name,
        // long after the program ended.
        HANDLE copy = nullptr;
        DuplicateHandle(GetCurrentProcess(),
                        reinterpret_cast<HANDLE>(state->sharedLock->NativeHandle()), info.hProcess,
                        &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    }
    if (state->job) {
        if (!state->job->Adopt(info.hProcess)) state->job.reset();
        ResumeThread(info.hThread);
    }
    return 0;
}

void CProcess::ShareLock(const IShareableLock& lock) { state->sharedLock = &lock; }

void CProcess::WaitDispatchingMessages() {
    if (!state->process) return;
    WaitForObjectDispatching(state->process.get());
    if (state->job) WaitForEmptyJobDispatching(*state->job);
}

std::uint32_t CProcess::ExitCode() {
    DWORD code = 0;
    if (state->process) GetExitCodeProcess(state->process.get(), &code);
    return code;
}

}  // namespace platform
