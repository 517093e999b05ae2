// Text steps the end-to-end helpers share: UTF-8 for their reports, and the command line behind
// its first arguments as the caller wrote it.
#pragma once

#include <windows.h>

#include <string>

namespace helpertext {

inline std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
    return result;
}

// The command line behind its first count arguments. An argument ends at its closing quotation
// mark when it starts with one, else at the first blank: the runtime's rule for element 0, and
// enough for the blank-separated arguments the tests pass before a command.
inline const wchar_t* SkipArguments(const wchar_t* line, int count) {
    for (int i = 0; i < count; ++i) {
        if (*line == L'"') {
            for (++line; *line && *line != L'"'; ++line) {
            }
            if (*line) ++line;
        } else {
            while (*line && *line != L' ' && *line != L'\t') ++line;
        }
        while (*line == L' ' || *line == L'\t') ++line;
    }
    return line;
}

}  // namespace helpertext
