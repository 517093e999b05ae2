// Shared pieces of the launcher's tests: an application object that records its message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "launcher/LauncherApp.h"

using testsupport::PackageBytes;

// A launcher application with the given argument vector whose message boxes are recorded.
class RecordingLauncherApp : public CLauncherApp {
public:
    explicit RecordingLauncherApp(std::vector<std::string> arguments)
        : CLauncherApp("setup", std::move(arguments)) {
        SetUserInterface(&ui);
    }
    testsupport::RecordingUserInterface ui;
};
