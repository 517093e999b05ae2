// End-to-end helper: tells the window with the given caption that the session ends, as Windows
// does: WM_QUERYENDSESSION, then WM_ENDSESSION. "logoff" (the default) ends the session;
// "closeapp" is the Restart Manager closing applications (ENDSESSION_CLOSEAPP), and "cancelled"
// a log-off that another program called off (WM_ENDSESSION with wParam FALSE): neither ends it.
// Prints the window's answer to the query ("query answer: N"); exit code 1 when no such window
// exists, 2 on wrong usage.
// Usage: endsession CAPTION [logoff|closeapp|cancelled]
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    const std::string caption = argv[1];
    const std::string mode = argc == 3 ? argv[2] : "logoff";
    if (mode != "logoff" && mode != "closeapp" && mode != "cancelled") return 2;
    HWND window = FindWindowW(nullptr, std::wstring(caption.begin(), caption.end()).c_str());
    if (!window) return 1;
    const LPARAM reason = mode == "closeapp" ? ENDSESSION_CLOSEAPP : ENDSESSION_LOGOFF;
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, reason, SMTO_NORMAL, 20000, &answer);
    std::printf("query answer: %lu\n", static_cast<unsigned long>(answer));
    const WPARAM ending = mode == "cancelled" ? FALSE : TRUE;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_ENDSESSION, ending, reason, SMTO_NORMAL, 20000, &ignored);
    std::printf("session end sent (%s)\n", mode.c_str());
    return 0;
}
