// End-to-end helper run under Wine beside the launcher: lists the top-level dialog windows of the
// session (message boxes and the progress popup) with their caption, visibility and controls.
// Output, one line each: "W <visible> <caption>" per window, then "C <id> <class> <text>" per
// control, fields separated by tabs, texts in UTF-8; a line break inside a text is written as "\n".
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Read wide and written in UTF-8, so that a caption outside the ANSI code page arrives whole.
std::string TextOf(HWND window) {
    wchar_t wide[4096] = {};
    GetWindowTextW(window, wide, 4096);
    char text[4 * 4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof(text), nullptr, nullptr);
    std::string escaped;
    for (const char* c = text; *c; ++c) {
        if (*c == '\r') continue;
        escaped += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    }
    return escaped;
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
    std::printf("C\t%d\t%s\t%s\n", GetDlgCtrlID(control), ClassOf(control).c_str(),
                TextOf(control).c_str());
    return TRUE;
}

BOOL CALLBACK PrintDialog(HWND window, LPARAM) {
    if (ClassOf(window) != "#32770") return TRUE;  // dialogs only
    std::printf("W\t%d\t%s\n", IsWindowVisible(window) ? 1 : 0, TextOf(window).c_str());
    EnumChildWindows(window, PrintControl, 0);
    return TRUE;
}

}  // namespace

int main() {
    EnumWindows(PrintDialog, 0);
    std::fflush(stdout);
    return 0;
}
