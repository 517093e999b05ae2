// Secure random bytes from the system's generator (RtlGenRandom, exported by advapi32).
#include <windows.h>
#include <ntsecapi.h>

#include <algorithm>

#include "platform/Random.h"

namespace platform {

bool FillSecureRandom(void* buffer, std::size_t byteCount) {
    auto* next = static_cast<unsigned char*>(buffer);
    std::size_t leftBytes = byteCount;
    while (leftBytes > 0) {
        // The call takes a 32-bit length; large requests go in pieces.
        ULONG chunkBytes = static_cast<ULONG>(std::min<std::size_t>(leftBytes, 1u << 20));
        if (!RtlGenRandom(next, chunkBytes)) return false;
        next += chunkBytes;
        leftBytes -= chunkBytes;
    }
    return true;
}

}  // namespace platform
