// Secure random bytes from the kernel's getrandom.
#include <errno.h>
#include <sys/random.h>

#include "platform/Random.h"

namespace platform {

bool FillSecureRandom(void* buffer, std::size_t byteCount) {
    auto* next = static_cast<unsigned char*>(buffer);
    std::size_t leftBytes = byteCount;
    while (leftBytes > 0) {
        // getrandom may return fewer bytes than were asked for, so the loop moves past whatever
        // came back and asks again for the rest.
        ssize_t got = ::getrandom(next, leftBytes, 0);
        if (got < 0) {
            // An interrupted call is retried; any other failure gives false, leaving the buffer
            // partly filled.
            if (errno == EINTR) continue;
            return false;
        }
        next += got;
        leftBytes -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace platform
