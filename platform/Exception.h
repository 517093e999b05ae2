// The exception family of the framework layer: one base, and the file exception of the platform.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

// Base of every exception the system throws itself. Thrown by value, caught by reference;
// a catcher tells the kinds apart with dynamic_cast or separate catch clauses.
class CException : public std::exception {
public:
    ~CException() override = default;
    // The text a user is shown for this failure.
    virtual std::string GetErrorMessage() const = 0;
    const char* what() const noexcept override;

protected:
    mutable std::string whatText;
};

// A failing platform file call: the system's error code, its text and the file concerned.
class CFileException : public CException {
public:
    CFileException(std::uint32_t systemError, std::string fileName, std::string operation = {});

    std::uint32_t systemError;  // GetLastError() on Windows, errno elsewhere
    std::string fileName;
    std::string operation;  // the call that failed, for diagnostics

    // The system's text for the error; names the file when there is one.
    std::string GetErrorMessage() const override;
};
