// What the clean-up sends to its optional controls (labels, progress bar), behind one interface.
#pragma once

#include <string>

#include "platform/Application.h"

// The system's windows by default; tests install a recording one to watch a run.
class IControlWindows {
public:
    virtual ~IControlWindows() = default;
    virtual bool IsAlive(platform::WindowHandle window) = 0;
    virtual void SetText(platform::WindowHandle window, const std::string& text) = 0;
    virtual void SetProgressRange(platform::WindowHandle bar, int lower, int upper) = 0;
    virtual void SetProgressPosition(platform::WindowHandle bar, int position) = 0;
};

IControlWindows& SystemControlWindows();
