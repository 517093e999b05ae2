// Standard error over isatty and write.
#include <errno.h>
#include <unistd.h>

#include "platform/StandardError.h"

namespace platform {

// Only a return of exactly 1 counts as a console; isatty gives 0 for a descriptor that is not a
// terminal.
bool StandardErrorIsConsole() { return ::isatty(STDERR_FILENO) == 1; }

void WriteStandardError(const std::string& utf8Text) {
    const char* next = utf8Text.data();
    std::size_t left = utf8Text.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, next, left);
        if (written < 0 && errno == EINTR) continue;
        // A short write resumes at the unwritten rest. Any error other than an interruption, or a
        // write of zero bytes, abandons the remaining text.
        if (written <= 0) return;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace platform
