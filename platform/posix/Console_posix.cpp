// Terminal test of the standard streams over isatty.
#include <unistd.h>

#include "platform/Console.h"

namespace platform {

bool IsTerminal(StandardStream stream) {
    return ::isatty(stream == StandardStream::error ? STDERR_FILENO : STDOUT_FILENO) == 1;
}

}  // namespace platform
