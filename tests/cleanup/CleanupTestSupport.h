// Helpers of the clean-up tests: real folder trees in the system's own path form, and a
// recording stand-in for the controls a run drives.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cleanup/ControlWindows.h"
#include "common/TestSupport.h"

namespace cleanuptest {

using testsupport::CorePath;

// A core path back in the form the host's library reads ("//tmp/..." natively).
inline std::filesystem::path HostPath(std::string corePath) {
#ifndef _WIN32
    std::replace(corePath.begin(), corePath.end(), '\\', '/');
#endif
    return std::filesystem::u8path(corePath);
}

using testsupport::Tree;

// Records what a run sends to its controls; every non-null handle counts as a live window.
class RecordingControls : public IControlWindows {
public:
    bool IsAlive(platform::WindowHandle window) override { return window != nullptr; }
    void SetText(platform::WindowHandle window, const std::string& text) override {
        texts.push_back({window, text});
    }
    void SetProgressRange(platform::WindowHandle, int lower, int upper) override {
        ranges.push_back({lower, upper});
    }
    void SetProgressPosition(platform::WindowHandle, int position) override {
        positions.push_back(position);
    }

    struct Text {
        platform::WindowHandle window;
        std::string text;
    };
    std::vector<Text> texts;
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> positions;
};

// Distinct fake handles for the recording controls.
inline platform::WindowHandle FakeWindow(int id) {
    static int windows[8];
    return &windows[id];
}

}  // namespace cleanuptest
