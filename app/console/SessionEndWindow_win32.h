// A hidden window on a thread of its own that tells the console image when the session ends.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/Handles.h"

// Windows sends log-off and shut-down to a process that loads user32 as window messages, not as
// console control events, so the console image needs a window to hear them. WM_ENDSESSION of a
// session that really ends (not the Restart Manager closing one application) calls onSessionEnd
// on the window's thread, while the main thread goes on waiting for the program.
class CSessionEndWindow {
public:
    CSessionEndWindow(const std::string& caption, void (*onSessionEnd)());
    // Closes the window and ends its thread.
    ~CSessionEndWindow();
    CSessionEndWindow(const CSessionEndWindow&) = delete;
    CSessionEndWindow& operator=(const CSessionEndWindow&) = delete;

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    static DWORD WINAPI ThreadProcedure(void* self);
    void RunWindow();

    void (*onSessionEnd)();
    std::string caption;
    platform::NullKernelHandle created;  // set once the window exists or cannot be made
    DWORD threadId = 0;
    platform::NullKernelHandle thread;
};
