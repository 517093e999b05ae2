// Window services over the Win32 API.
#include <windows.h>
#include <commctrl.h>

#include "platform/Window.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

HWND ToWindow(WindowHandle window) { return static_cast<HWND>(window); }

}  // namespace

// A null handle is refused before IsWindow, which also answers false for a window already
// destroyed.
bool IsWindowAlive(WindowHandle window) { return window && IsWindow(ToWindow(window)); }

void SetWindowTextOf(WindowHandle window, const std::string& text) {
    SetWindowTextW(ToWindow(window), Wide(text).c_str());
}

void ShowWindowHidden(WindowHandle window) { ShowWindow(ToWindow(window), SW_HIDE); }

// PBM_SETRANGE32 carries full 32-bit bounds, low in wParam and high in lParam.
void SendProgressRange32(WindowHandle bar, std::int32_t low, std::int32_t high) {
    SendMessageW(ToWindow(bar), PBM_SETRANGE32, static_cast<WPARAM>(low),
                 static_cast<LPARAM>(high));
}

void SendProgressRange(WindowHandle bar, std::uint16_t low, std::uint16_t high) {
    // PBM_SETRANGE packs both bounds into one lParam as two 16-bit halves, hence the uint16_t
    // parameters; SendProgressRange32 is for larger ranges.
    SendMessageW(ToWindow(bar), PBM_SETRANGE, 0, MAKELPARAM(low, high));
}

void SendProgressPosition(WindowHandle bar, std::int32_t position) {
    // The position travels in wParam; lParam is unused.
    SendMessageW(ToWindow(bar), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

}  // namespace platform
