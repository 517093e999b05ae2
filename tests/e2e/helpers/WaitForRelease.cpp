// End-to-end helper packed as the launcher's program: says that it started, then waits until the
// test releases it, so the test can look at the launcher while its program runs.
// Usage: waitforrelease --started=PATH --release=PATH [--exit=N]; at most 60 s of waiting.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    std::string started, release;
    int exitCode = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--started=", 10) == 0) started = argv[i] + 10;
        if (std::strncmp(argv[i], "--release=", 10) == 0) release = argv[i] + 10;
        if (std::strncmp(argv[i], "--exit=", 7) == 0) exitCode = std::atoi(argv[i] + 7);
    }
    if (started.empty() || release.empty()) return 100;
    std::ofstream(started, std::ios::binary) << "started\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code error;
    while (!std::filesystem::exists(release, error)) {
        if (std::chrono::steady_clock::now() > deadline) return 101;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return exitCode;
}
