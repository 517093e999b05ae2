// The framework layer's exception family.
#include "platform/Exception.h"

#include "platform/SystemError.h"

// The text is rebuilt on every call into the mutable member, so the pointer stays valid until the
// next call. A throwing GetErrorMessage falls back to a literal because what is noexcept.
const char* CException::what() const noexcept {
    try {
        whatText = GetErrorMessage();
    } catch (...) {
        return "exception";
    }
    return whatText.c_str();
}

CFileException::CFileException(std::uint32_t systemError_, std::string fileName_,
                               std::string operation_)
    : systemError(systemError_), fileName(std::move(fileName_)), operation(std::move(operation_)) {}

std::string CFileException::GetErrorMessage() const {
    std::string text = platform::SystemErrorText(systemError);
    // Removes trailing line breaks and spaces so that the file name can follow on the same line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    // An error code the system has no text for still yields a message, such as "Unknown error 5".
    if (text.empty()) text = "Unknown error " + std::to_string(systemError);
    if (!fileName.empty()) text += " (" + fileName + ")";
    return text;
}
