// The progress popup: start message, cancel handling, hourglass and the minimised icon.
#include <windows.h>

#include "ui/LauncherDlg.h"

#include <utility>

#include "cleanup/CleanupUtilities.h"
#include "platform/Window.h"
#include "resource.h"
#include "ui/ProgressCallback.h"

CLauncherDlg::CLauncherDlg(RunWithView run_, platform::WindowHandle parent)
    : CDialog(IDD_LAUNCHER_DIALOG, parent), run(std::move(run_)) {
    // The icon is loaded from the running module's own resources and serves the caption icons, the
    // drag icon and the minimised paint.
    icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

bool CLauncherDlg::WindowAlive() const { return platform::IsWindowAlive(GetSafeHwnd()); }

void CLauncherDlg::SetCaption(const std::string& caption) {
    // These setters do nothing once the window is no longer alive.
    if (WindowAlive()) platform::SetWindowTextOf(GetSafeHwnd(), caption);
}

void CLauncherDlg::SetProgressRange(std::uint64_t totalBytes) {
    if (progress.IsWindowAlive()) progress.SetRange(totalBytes);
}

void CLauncherDlg::Hide() {
    if (WindowAlive()) platform::ShowWindowHidden(GetSafeHwnd());
}

platform::WindowHandle CLauncherDlg::MessageOwner() const {
    // Null once the window is gone, so callers get no owner window rather than a dead handle.
    return WindowAlive() ? GetSafeHwnd() : nullptr;
}

void CLauncherDlg::SetSessionEndCleanup(std::function<void()> cleanup) {
    sessionEndCleanup = std::move(cleanup);
}

void CLauncherDlg::OnSessionEnd() {
    cancelRequested = 1;
    // std::exchange clears the stored cleanup before calling it, so a second session end does not
    // run it again.
    if (sessionEndCleanup) std::exchange(sessionEndCleanup, nullptr)();
}

void CLauncherDlg::PumpWaitingMessages() { ::PumpWaitingMessages(); }

bool CLauncherDlg::OnInitDialog() {
    HWND window = static_cast<HWND>(GetSafeHwnd());
    progress.Attach(GetDlgItem(IDC_PROGRESS));
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    // Posting instead of calling lets the dialog finish initialising before the run starts from
    // the message handler.
    PostMessageA(window, WM_START_RUN, 0, 0);
    return true;
}

std::intptr_t CLauncherDlg::OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                      bool& handled) {
    // Set first and cleared at the end only for messages that fall through to the default
    // handling.
    handled = true;
    switch (message) {
        case WM_QUERYENDSESSION:
            // TRUE lets the session end.
            return TRUE;
        case WM_ENDSESSION:
            // The Restart Manager closing applications (ENDSESSION_CLOSEAPP), or a shutdown
            // that was called off, ends no session: the run and its program go on.
            if (wParam && (static_cast<LPARAM>(lParam) & ENDSESSION_CLOSEAPP) == 0) OnSessionEnd();
            return 0;
        case WM_START_RUN:
            OnStartRun();
            return 0;
        case WM_SETCURSOR:
            // The hourglass wherever the mouse is over the popup, caption and frame included.
            SetCursor(LoadCursorA(nullptr, IDC_WAIT));
            // TRUE reports the cursor as set, so the default handling does not put the arrow back.
            return TRUE;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<std::intptr_t>(icon);
        case WM_PAINT:
            if (IsIconic(static_cast<HWND>(GetSafeHwnd()))) {
                PaintMinimised();
                return 0;
            }
            break;
        default:
            break;
    }
    handled = false;
    return 0;
}

void CLauncherDlg::OnStartRun() {
    CProgressCallback callback;
    // Cleared before each run; OnSessionEnd sets it to 1, and the run receives it by reference.
    cancelRequested = 0;
    callback.dialogPtr = this;
    // The run gets the dialog, a callback pointing back at it, and the cancel flag.
    runExitCode = run(*this, callback, cancelRequested);
    // The run is the popup's whole life.
    EndDialog(IDOK);
}

void CLauncherDlg::PaintMinimised() {
    HWND window = static_cast<HWND>(GetSafeHwnd());
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Asks the default handling to draw the background behind the icon before the icon is drawn.
    SendMessageA(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(window, &client);
    // Centres the icon, rounding up: a 41-pixel client and a 32-pixel icon give (41 - 32 + 1) / 2
    // = 5.
    int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, static_cast<HICON>(icon));
    EndPaint(window, &paint);
}
