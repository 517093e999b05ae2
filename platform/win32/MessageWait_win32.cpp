// The message-dispatching wait over MsgWaitForMultipleObjects.
#include "platform/win32/MessageWait.h"

namespace platform {

namespace {

// Dispatches what is queued, except mouse movement and left button presses: the launcher's
// windows must not be clicked while the program runs.
void DispatchQueuedMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_MOUSEMOVE || message.message == WM_LBUTTONDOWN ||
            message.message == WM_LBUTTONUP)
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

void WaitForObjectDispatching(HANDLE object, DWORD checkMilliseconds,
                              const std::function<bool()>& done) {
    const bool checks = done && checkMilliseconds != INFINITE;
    // On a deadline, not after a quiet interval: messages that keep coming must not put the
    // check off for ever.
    ULONGLONG nextCheck = GetTickCount64() + checkMilliseconds;
    for (;;) {
        DWORD timeout = INFINITE;
        if (checks) {
            const ULONGLONG now = GetTickCount64();
            if (now >= nextCheck) {
                if (done()) return;
                nextCheck = now + checkMilliseconds;
            }
            timeout = static_cast<DWORD>(nextCheck - now);
        }
        const DWORD result = MsgWaitForMultipleObjects(1, &object, FALSE, timeout, QS_ALLINPUT);
        if (result == WAIT_TIMEOUT) continue;
        if (result != WAIT_OBJECT_0 + 1) return;
        DispatchQueuedMessages();
    }
}

}  // namespace platform
