// The modal dialog over CreateDialogParamW (a Unicode window) with a message loop of our own.
#include <windows.h>

#include "platform/Dialog.h"

struct DialogProcedure {
    static INT_PTR CALLBACK Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
            auto* dialog = reinterpret_cast<CDialog*>(lParam);
            dialog->window = hwnd;
            return dialog->OnInitDialog() ? TRUE : FALSE;
        }
        auto* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
        if (!dialog) return FALSE;
        if (message == WM_COMMAND && HIWORD(wParam) == 0) {
            if (LOWORD(wParam) == IDCANCEL) {
                dialog->OnCancel();
                return TRUE;
            }
            if (LOWORD(wParam) == IDOK) {
                dialog->OnOK();
                return TRUE;
            }
        }
        bool handled = false;
        std::intptr_t result = dialog->OnMessage(message, wParam, lParam, handled);
        if (!handled) return FALSE;
        // Messages that return a value directly rather than through DWLP_MSGRESULT.
        if (message == WM_QUERYDRAGICON || message == WM_CTLCOLORDLG ||
            message == WM_CTLCOLORSTATIC)
            return static_cast<INT_PTR>(result);
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
};

CDialog::~CDialog() {
    if (window && IsWindow(static_cast<HWND>(window))) DestroyWindow(static_cast<HWND>(window));
}

platform::WindowHandle CDialog::GetDlgItem(int id) const {
    return window ? ::GetDlgItem(static_cast<HWND>(window), id) : nullptr;
}

std::intptr_t CDialog::DoModal() {
    CApplication* app = CApplication::Current();
    ended = false;
    HWND hwnd = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId),
                                   static_cast<HWND>(parent), DialogProcedure::Handle,
                                   reinterpret_cast<LPARAM>(this));
    if (!hwnd) return kNotCreated;
    window = hwnd;
    if (app) app->mainWindow = hwnd;
    // The modal loop: it ends on EndDialog or on the quit request, which it leaves with the
    // application (its parameter becomes the exit processing's value).
    while (!ended) {
        MSG message;
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            if (app && got == 0) app->lastQuitCode = static_cast<int>(message.wParam);
            break;
        }
        if (!IsDialogMessageW(hwnd, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (app && app->mainWindow == hwnd) app->mainWindow = nullptr;
    DestroyWindow(hwnd);
    window = nullptr;
    return endCode;
}
