// Without a window system: messages go to standard error, there is no queue and no cursor.
#include <cstdio>

#include "platform/Application.h"

namespace platform {

namespace {

class ConsoleUserInterface : public IUserInterface {
public:
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned,
                       WindowHandle) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return kResultOk;
    }
    void ShowWaitCursor(bool) override {}
};

}  // namespace

IUserInterface& SystemUserInterface() {
    static ConsoleUserInterface ui;
    return ui;
}

bool IsMessageWaiting() { return false; }
void PostQuitRequest(int) {}
bool PumpOneMessage(WindowHandle, int&) { return true; }

}  // namespace platform
