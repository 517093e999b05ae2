// End-to-end helper packed as the program a package runs: records what it received through the
// wide calls only, so that characters outside the ANSI code page survive, and what it found.
// Options among its arguments: --report=PATH (where the record goes), --exit=N (its exit code),
// --create=NAME (a file it makes in its working folder before listing it).
// The record, in UTF-8, one line each: "command line: ...", "working folder: ...",
// "code pages: ANSI OEM", "argument N: [...]" from 0 on, then "file: RELATIVE" for everything
// below the working folder.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HelperText.h"

namespace {

using helpertext::Utf8;

std::wstring ValueOf(const std::wstring& argument, const wchar_t* option) {
    const std::wstring prefix = option;
    return argument.compare(0, prefix.size(), prefix) == 0 ? argument.substr(prefix.size())
                                                           : std::wstring();
}

// Everything below folder (given in the long-path form), relative to it, "\" separated.
void ListBelow(const std::wstring& folder, const std::wstring& relative, std::string& record) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        record += "file: " + Utf8(path) + "\n";
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListBelow(folder + L"\\" + name, path, record);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

int main() {
    std::string record = "command line: " + Utf8(GetCommandLineW()) + "\n";
    std::vector<wchar_t> folder(32768);
    GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    const std::wstring workingFolder = folder.data();
    record += "working folder: " + Utf8(workingFolder) + "\n";
    record += "code pages: " + std::to_string(GetACP()) + " " + std::to_string(GetOEMCP()) + "\n";

    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring reportPath, createName;
    int exitCode = 0;
    for (int i = 0; arguments && i < count; ++i) {
        const std::wstring argument = arguments[i];
        record += "argument " + std::to_string(i) + ": [" + Utf8(argument) + "]\n";
        if (!ValueOf(argument, L"--exit=").empty())
            exitCode = _wtoi(ValueOf(argument, L"--exit=").c_str());
        if (!ValueOf(argument, L"--report=").empty()) reportPath = ValueOf(argument, L"--report=");
        if (!ValueOf(argument, L"--create=").empty()) createName = ValueOf(argument, L"--create=");
    }
    LocalFree(arguments);

    if (!createName.empty()) {
        HANDLE created = CreateFileW(createName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE) return 102;
        CloseHandle(created);
    }
    ListBelow(L"\\\\?\\" + workingFolder, L"", record);

    if (!reportPath.empty()) {
        std::FILE* out = _wfopen(reportPath.c_str(), L"wb");
        if (!out) return 101;
        std::fwrite(record.data(), 1, record.size(), out);
        std::fclose(out);
    }
    return exitCode;
}
