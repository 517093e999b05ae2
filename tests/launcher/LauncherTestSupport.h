// Shared pieces of the launcher's tests: an application object that records its message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "launcher/LauncherApp.h"

// The package's bytes: imageBytes filler bytes standing in for the launcher image, the marker
// (made from pieces, so that no test binary carries it), the block length, block and archive.
inline std::string PackageBytes(std::size_t imageBytes, std::uint32_t blockLength,
                                const std::string& block, const std::string& archive) {
    std::string bytes(imageBytes, 'I');
    bytes += std::string(2, '\x0B') + std::string(2, '\xAF') + std::string(2, '\x0B');
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(blockLength >> (8 * i)));
    return bytes + block + archive;
}

// A launcher application with the given argument vector whose message boxes are recorded.
class RecordingLauncherApp : public CLauncherApp {
public:
    explicit RecordingLauncherApp(std::vector<std::string> arguments)
        : CLauncherApp("setup", std::move(arguments)) {
        SetUserInterface(&ui);
    }
    testsupport::RecordingUserInterface ui;
};
