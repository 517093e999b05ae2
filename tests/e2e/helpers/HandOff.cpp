// End-to-end helper packed as the launcher's program: hands off to a copy of itself and exits at
// once, as a setup that starts the real installer does. The copy holds a file in its working
// folder (the extraction folder) open until the test releases it, then says it has finished.
// Usage: handoff --started=PATH --release=PATH --done=PATH [--exit=N] [--inherit-handles]; the
// copy gets --child, and with --inherit-handles every inheritable handle of ours.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string ValueOf(int argc, char** argv, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, length) == 0) return argv[i] + length;
    return std::string();
}

bool HasFlag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return true;
    return false;
}

int RunChild(const std::string& started, const std::string& release, const std::string& done) {
    // Held without delete sharing, as an installer holds the files it works on.
    HANDLE held = CreateFileW(L"child-held.txt", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 102;
    std::ofstream(started, std::ios::binary) << "child started\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code error;
    while (!std::filesystem::exists(release, error) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CloseHandle(held);
    std::ofstream(done, std::ios::binary) << "child done\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string started = ValueOf(argc, argv, "--started=");
    const std::string release = ValueOf(argc, argv, "--release=");
    const std::string done = ValueOf(argc, argv, "--done=");
    if (started.empty() || release.empty() || done.empty()) return 100;
    if (HasFlag(argc, argv, "--child")) return RunChild(started, release, done);

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --child";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        line += L" \"" + std::wstring(argument.begin(), argument.end()) + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const BOOL inherit = HasFlag(argc, argv, "--inherit-handles") ? TRUE : FALSE;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr,
                        &startup, &info))
        return 101;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return std::atoi(ValueOf(argc, argv, "--exit=").c_str());
}
