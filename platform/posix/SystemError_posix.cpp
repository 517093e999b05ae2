// System error codes and texts on POSIX: errno and strerror.
#include <errno.h>
#include <string.h>

#include "platform/SystemError.h"

namespace platform {

std::uint32_t LastSystemError() { return static_cast<std::uint32_t>(errno); }
void SetLastSystemError(std::uint32_t code) { errno = static_cast<int>(code); }
bool IsMissingPathError(std::uint32_t code) { return code == ENOENT || code == ENOTDIR; }
int RuntimeErrorNumber() { return errno; }
void SetRuntimeErrorNumber(int value) { errno = value; }

std::string SystemErrorText(std::uint32_t code) {
    if (code == 0) return {};
    char buffer[256];
    // The GNU variant may return a static string instead of filling the buffer.
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    return text ? std::string(text) + "\n" : std::string();
}

}  // namespace platform
