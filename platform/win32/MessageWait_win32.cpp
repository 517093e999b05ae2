// The message-dispatching wait over MsgWaitForMultipleObjects.
#include "platform/win32/MessageWait.h"

namespace platform {

void WaitForObjectDispatching(HANDLE object, DWORD checkMilliseconds,
                              const std::function<bool()>& done) {
    for (;;) {
        const DWORD result =
            MsgWaitForMultipleObjects(1, &object, FALSE, checkMilliseconds, QS_ALLINPUT);
        if (result == WAIT_TIMEOUT) {
            if (done && done()) return;
            continue;
        }
        if (result != WAIT_OBJECT_0 + 1) return;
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

}  // namespace platform
