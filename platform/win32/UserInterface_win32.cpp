// Message boxes, the wait cursor and the message queue over the Win32 window services.
#include <windows.h>

#include "platform/Application.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

class WindowsUserInterface : public IUserInterface {
public:
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style,
                       WindowHandle owner) override {
        HWND window = static_cast<HWND>(owner);
        // A destroyed owner is dropped, so the box is shown unowned rather than handed a stale
        // handle.
        if (window && !IsWindow(window)) window = nullptr;
        return MessageBoxW(window, Wide(text).c_str(), Wide(caption).c_str(), style);
    }
    void ShowWaitCursor(bool on) override {
        SetCursor(LoadCursorA(nullptr, on ? IDC_WAIT : IDC_ARROW));  // a resource number, no text
    }
};

}  // namespace

IUserInterface& SystemUserInterface() {
    // A function-local static: built on the first call and shared by every caller after it.
    static WindowsUserInterface ui;
    return ui;
}

bool IsMessageWaiting() {
    MSG message;
    // PM_NOREMOVE only looks; the message stays queued for the next GetMessageW.
    return PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

void PostQuitRequest(int code) { PostQuitMessage(code); }

bool PumpOneMessage(WindowHandle dialogWindow, int& quitCode) {
    MSG message;
    // GetMessageW returns zero only for WM_QUIT, whose wParam carries the code given to
    // PostQuitMessage; false tells the caller its loop should end.
    if (!GetMessageW(&message, nullptr, 0, 0)) {
        quitCode = static_cast<int>(message.wParam);
        return false;
    }
    HWND dialog = static_cast<HWND>(dialogWindow);
    // The dialog gets the first look so its keyboard navigation works; a message it takes is not
    // translated or dispatched again.
    if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &message)) return true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
}

}  // namespace platform
