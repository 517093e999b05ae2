// The tool's own failures: a message for the user that says what went wrong and what to do.
#pragma once

#include <string>

#include "platform/Exception.h"

class CToolException : public CException {
public:
    explicit CToolException(std::string message) : message(std::move(message)) {}
    std::string GetErrorMessage() const override { return message; }

private:
    std::string message;
};

namespace sfxpack {

// A misuse of the command line; the tool answers it with exit code 2.
class CUsageException : public CToolException {
public:
    using CToolException::CToolException;
};

}  // namespace sfxpack
