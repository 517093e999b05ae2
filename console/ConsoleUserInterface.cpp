// Message boxes as lines on standard error.
#include "console/ConsoleUserInterface.h"

int CConsoleUserInterface::ShowMessageBox(const std::string& text, const std::string&, unsigned,
                                          platform::WindowHandle) {
    line.WriteMessage(text);
    return platform::kResultOk;
}
