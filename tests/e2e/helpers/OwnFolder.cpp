// End-to-end helper packed as the launcher's program: does to its folder what programs do. It
// lists everything below its working folder (the extraction folder), optionally says that it
// started and waits until the test releases it, then reads every file it listed with read-only
// sharing (the .NET and PowerShell default) and, when asked, moves and deletes them all but its
// own image, and removes the emptied folders.
// Usage: ownfolder --report=PATH [--started=PATH --release=PATH] [--delete]; at most 60 s of
// waiting. The report, in UTF-8: "file: RELATIVE" per item listed, then "read failed: ...",
// "delete failed: ..." and so on for each failure; exit code 0 when nothing failed, else 90.
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HelperText.h"

namespace {

using helpertext::Utf8;

struct Item {
    std::wstring relative;
    bool folder;
};

// Everything below folder, parents before children.
void ListBelow(const std::wstring& folder, const std::wstring& relative, std::vector<Item>& items) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        items.push_back({path, isFolder});
        if (isFolder) ListBelow(folder + L"\\" + name, path, items);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool ReadWhole(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0) {
    }
    CloseHandle(file);
    return ok;
}

bool WaitFor(const std::wstring& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::wstring ValueOf(const std::wstring& argument, const wchar_t* option) {
    const std::wstring prefix = option;
    return argument.compare(0, prefix.size(), prefix) == 0 ? argument.substr(prefix.size())
                                                           : std::wstring();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring report, started, release;
    bool deleteAll = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (!ValueOf(argument, L"--report=").empty()) report = ValueOf(argument, L"--report=");
        if (!ValueOf(argument, L"--started=").empty()) started = ValueOf(argument, L"--started=");
        if (!ValueOf(argument, L"--release=").empty()) release = ValueOf(argument, L"--release=");
        if (argument == L"--delete") deleteAll = true;
    }
    if (report.empty()) return 100;

    std::vector<Item> items;
    ListBelow(L".", L"", items);
    std::string record;
    for (const Item& item : items) record += "file: " + Utf8(item.relative) + "\n";

    if (!started.empty()) {
        HANDLE signal = CreateFileW(started.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (signal != INVALID_HANDLE_VALUE) CloseHandle(signal);
        if (!WaitFor(release)) record += "never released\n";
    }

    bool failed = false;
    auto fail = [&](const char* what, const std::wstring& path) {
        record += std::string(what) + ": " + Utf8(path) + " (error " +
                  std::to_string(GetLastError()) + ")\n";
        failed = true;
    };
    for (const Item& item : items)
        if (!item.folder && !ReadWhole(item.relative)) fail("read failed", item.relative);

    if (deleteAll) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::wstring own = self;
        for (const Item& item : items) {
            if (item.folder) continue;
            const std::wstring& name = item.relative;
            if (own.size() >= name.size() &&
                own.compare(own.size() - name.size(), name.size(), name) == 0)
                continue;  // a running program's image cannot go
            // Moved aside first, as an updater replaces its files, then deleted.
            const std::wstring moved = name + L".moved";
            if (!MoveFileW(name.c_str(), moved.c_str())) {
                fail("move failed", name);
                continue;
            }
            if (!DeleteFileW(moved.c_str())) fail("delete failed", moved);
        }
        for (auto item = items.rbegin(); item != items.rend(); ++item)
            if (item->folder &&
                GetFileAttributesW(item->relative.c_str()) != INVALID_FILE_ATTRIBUTES) {
                std::vector<Item> inside;
                ListBelow(item->relative, L"", inside);
                if (inside.empty() && !RemoveDirectoryW(item->relative.c_str()))
                    fail("folder removal failed", item->relative);
            }
    }

    HANDLE out = CreateFileW(report.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return 101;
    DWORD written = 0;
    WriteFile(out, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(out);
    return failed ? 90 : 0;
}
