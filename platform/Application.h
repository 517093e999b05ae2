// The application object of the framework layer: start-up and exit hooks, the message box
// captioned with the application's name, the wait cursor, and the pump and idle steps.
#pragma once

#include <string>

namespace platform {

using WindowHandle = void*;

// Message box styles and results, with the Win32 values.
constexpr unsigned kMessageBoxOk = 0x00;
constexpr unsigned kIconExclamation = 0x30;
constexpr int kResultOk = 1;

// What the user sees and does, behind one interface: the system's in the product,
// a recording one in tests.
class IUserInterface {
public:
    virtual ~IUserInterface() = default;
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style,
                               WindowHandle owner) = 0;
    virtual void ShowWaitCursor(bool on) = 0;
};

// The platform's own user interface (MessageBoxA and the hourglass on Windows; standard error
// elsewhere).
IUserInterface& SystemUserInterface();

// Message queue of the calling thread (all no-ops where there is no window system).
bool IsMessageWaiting();         // PeekMessage without removing
void PostQuitRequest(int code);  // PostQuitMessage
// Retrieves one message and dispatches it (dialog keyboard handling for dialogWindow);
// false when it was the quit request, whose code is stored in quitCode.
bool PumpOneMessage(WindowHandle dialogWindow, int& quitCode);

}  // namespace platform

// The one application object of a program. Constructing it makes it the current application.
class CApplication {
public:
    explicit CApplication(std::string appName = {});
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    static CApplication* Current();

    // Start-up hook: true would run a message loop; this system's programs return false.
    virtual bool InitInstance() { return false; }
    // Exit hook: the parameter of the last quit request the pump retrieved, 0 when none.
    virtual int ExitInstance() { return lastQuitCode; }
    // Runs the start-up hook, then the exit hook; returns the process exit code.
    int Run();

    // One message through the pump; false when it was the quit request.
    virtual bool PumpMessage();
    // Idle step; returns whether more idle work is wanted.
    virtual bool OnIdle(long idleCount);

    // The message box of the framework: captioned with the application's name, owned by the
    // main window when there is one.
    int MessageBox(const std::string& text,
                   unsigned style = platform::kMessageBoxOk | platform::kIconExclamation);

    void BeginWaitCursor();
    void EndWaitCursor();

    // Test seam: null restores the system's user interface.
    void SetUserInterface(platform::IUserInterface* ui) { userInterface = ui; }
    platform::IUserInterface& UserInterface();

    platform::WindowHandle mainWindow = nullptr;
    int lastQuitCode = 0;

private:
    std::string appName;
    platform::IUserInterface* userInterface = nullptr;
    int waitCursorDepth = 0;
};

// The framework's message box when there may be no application object (caption empty then).
int AppMessageBox(const std::string& text,
                  unsigned style = platform::kMessageBoxOk | platform::kIconExclamation);

// Shows the wait cursor for its lifetime.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
