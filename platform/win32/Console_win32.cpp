// Terminal test of the standard streams over the runtime's _isatty.
#include <io.h>
#include <stdio.h>

#include "platform/Console.h"

namespace platform {

bool IsTerminal(StandardStream stream) {
    return _isatty(_fileno(stream == StandardStream::error ? stderr : stdout)) != 0;
}

}  // namespace platform
