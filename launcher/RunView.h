// What the extraction run shows while it works, behind one interface: the progress popup
// implements it, a silent run has none. The run knows no window type.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Application.h"

class CZipActionCallback;

class IRunView {
public:
    virtual ~IRunView() = default;
    // Each call does nothing once the view's window is gone.
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetProgressRange(std::uint64_t totalBytes) = 0;
    // Before the program starts, so that it does not sit in front of it.
    virtual void Hide() = 0;
    // The owner of the run's message boxes; none once the window is gone.
    virtual platform::WindowHandle MessageOwner() const = 0;
    // Whether the user is told why the run failed (damaged entry, missing program): a popup that
    // is up, a console view always.
    virtual bool ReportsFailures() const { return MessageOwner() != nullptr; }
    // Asked right before the program starts: false when the user cancelled in the meantime (a
    // view whose cancel comes from another thread), and the run then ends as cancelled. Once it
    // has answered true, the program owns what the user does (Ctrl+C is the program's).
    virtual bool ProgramMayStart() { return true; }
    // Whether the program gets the launcher's standard input, output and error (a console view).
    virtual bool PassesStandardHandles() const { return false; }
    // What to do when the session ends while the run holds its folder (an empty function once
    // the run has cleaned up itself); views that cannot see the session's end ignore it.
    virtual void SetSessionEndCleanup(std::function<void()> cleanup) { (void)cleanup; }
};

// A run performed with a view: the view, the progress callback that moves it and keeps it
// responsive, and the flag the view sets when the user cancels. Returns the run's exit code.
using RunWithView =
    std::function<int(IRunView& view, CZipActionCallback& progress, int& cancelFlag)>;
