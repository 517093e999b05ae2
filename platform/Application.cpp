// The application object: the one piece of global state, reachable as the current application.
#include "platform/Application.h"

namespace {

// The current application; set by the application object's constructor, cleared by its destructor.
CApplication* currentApplication = nullptr;

}  // namespace

// The newest object becomes the current application and replaces any earlier one.
CApplication::CApplication(std::string name) : appName(std::move(name)) {
    currentApplication = this;
}

CApplication::~CApplication() {
    // Clears the pointer only while this object is still current, so destroying an older object
    // leaves a newer one in place.
    if (currentApplication == this) currentApplication = nullptr;
}

CApplication* CApplication::Current() { return currentApplication; }

// InitInstance's result is not used; the process exit code comes from ExitInstance alone.
int CApplication::Run() {
    InitInstance();
    return ExitInstance();
}

bool CApplication::PumpMessage() {
    int quitCode = 0;
    // A quit request stores its code, which the default ExitInstance returns.
    if (platform::PumpOneMessage(mainWindow, quitCode)) return true;
    lastQuitCode = quitCode;
    return false;
}

bool CApplication::OnIdle(long) { return false; }

platform::IUserInterface& CApplication::UserInterface() {
    return userInterface ? *userInterface : platform::SystemUserInterface();
}

int CApplication::MessageBox(const std::string& text, unsigned style) {
    return UserInterface().ShowMessageBox(text, appName, style, mainWindow);
}

void CApplication::BeginWaitCursor() {
    // The cursor counts nested begins: only the first begin shows it and the matching last end
    // hides it. An end with no begin at depth zero does nothing.
    if (waitCursorDepth++ == 0) UserInterface().ShowWaitCursor(true);
}

void CApplication::EndWaitCursor() {
    if (waitCursorDepth > 0 && --waitCursorDepth == 0) UserInterface().ShowWaitCursor(false);
}

int AppMessageBox(const std::string& text, unsigned style) {
    // Without an application, the box has an empty caption and no owner window.
    if (CApplication* app = CApplication::Current()) return app->MessageBox(text, style);
    return platform::SystemUserInterface().ShowMessageBox(text, {}, style, nullptr);
}

CWaitCursor::CWaitCursor() {
    if (CApplication* app = CApplication::Current()) app->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor() {
    if (CApplication* app = CApplication::Current()) app->EndWaitCursor();
}
