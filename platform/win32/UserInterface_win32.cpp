// Message boxes, the wait cursor and the message queue over the Win32 window services.
#include <windows.h>

#include "platform/Application.h"

namespace platform {

namespace {

class WindowsUserInterface : public IUserInterface {
public:
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style,
                       WindowHandle owner) override {
        HWND window = static_cast<HWND>(owner);
        if (window && !IsWindow(window)) window = nullptr;
        return MessageBoxA(window, text.c_str(), caption.c_str(), style);
    }
    void ShowWaitCursor(bool on) override {
        SetCursor(LoadCursorA(nullptr, on ? IDC_WAIT : IDC_ARROW));
    }
};

}  // namespace

IUserInterface& SystemUserInterface() {
    static WindowsUserInterface ui;
    return ui;
}

bool IsMessageWaiting() {
    MSG message;
    return PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

void PostQuitRequest(int code) { PostQuitMessage(code); }

bool PumpOneMessage(WindowHandle dialogWindow, int& quitCode) {
    MSG message;
    if (!GetMessageA(&message, nullptr, 0, 0)) {
        quitCode = static_cast<int>(message.wParam);
        return false;
    }
    HWND dialog = static_cast<HWND>(dialogWindow);
    if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, &message)) return true;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return true;
}

}  // namespace platform
