// The console image's hidden session-end window.
#include "app/console/SessionEndWindow_win32.h"

#include "platform/Unicode.h"

namespace {

constexpr wchar_t kWindowClass[] = L"SfxConsoleSessionEnd";

}  // namespace

CSessionEndWindow::CSessionEndWindow(const std::string& caption_, void (*onSessionEnd_)())
    : onSessionEnd(onSessionEnd_), caption(caption_) {
    created.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!created) return;
    // A Win32 thread rather than std::thread: the image's size is bounded.
    thread.reset(CreateThread(nullptr, 0, &CSessionEndWindow::ThreadProcedure, this, 0, nullptr));
    // The thread's id is known, and its queue made, once the window exists (or cannot).
    if (thread) WaitForSingleObject(created.get(), INFINITE);
}

CSessionEndWindow::~CSessionEndWindow() {
    if (!thread) return;
    if (threadId != 0) PostThreadMessageW(threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(thread.get(), INFINITE);
}

DWORD WINAPI CSessionEndWindow::ThreadProcedure(void* self) {
    static_cast<CSessionEndWindow*>(self)->RunWindow();
    return 0;
}

void CSessionEndWindow::RunWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &CSessionEndWindow::WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);
    const std::u16string title = platform::Utf8ToUtf16(caption);
    // A top-level window (message-only windows get no session messages), never shown.
    HWND window =
        CreateWindowExW(0, kWindowClass, reinterpret_cast<const wchar_t*>(title.c_str()),
                        WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, this);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the thread's queue
    threadId = window ? GetCurrentThreadId() : 0;
    SetEvent(created.get());
    if (!window) return;  // no window station: the console's own events are all there is
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DestroyWindow(window);
}

LRESULT CALLBACK CSessionEndWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<CSessionEndWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            // The Restart Manager closing this application is no end of the session.
            if (wParam && !(lParam & ENDSESSION_CLOSEAPP) && self) self->onSessionEnd();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
