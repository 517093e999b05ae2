// The console package's user interface: every message box becomes a line on standard error.
#pragma once

#include "console/ConsoleLine.h"
#include "platform/Application.h"

class CConsoleUserInterface : public platform::IUserInterface {
public:
    explicit CConsoleUserInterface(CConsoleLine& line) : line(line) {}

    // Writes the text as one line (the caption is the window's, not the message's) and answers
    // as the OK button would.
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style,
                       platform::WindowHandle owner) override;
    // A console has no cursor of ours to change.
    void ShowWaitCursor(bool) override {}

private:
    CConsoleLine& line;
};
