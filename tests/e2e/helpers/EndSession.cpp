// End-to-end helper: tells the window with the given caption that the session ends, as Windows
// does at log-off: WM_QUERYENDSESSION, then WM_ENDSESSION with "ending". Prints the window's
// answer to the query ("query answer: N"); exit code 1 when no such window exists.
// Usage: endsession CAPTION
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string caption = argv[1];
    HWND window = FindWindowW(nullptr, std::wstring(caption.begin(), caption.end()).c_str());
    if (!window) return 1;
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000,
                        &answer);
    std::printf("query answer: %lu\n", static_cast<unsigned long>(answer));
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000,
                        &ignored);
    std::printf("session ended\n");
    return 0;
}
