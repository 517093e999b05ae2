// Bytes from the system's secure random source (encryption headers, fresh package ids).
#pragma once

#include <cstddef>

namespace platform {

// Fills the buffer completely; false when the system's source fails.
bool FillSecureRandom(void* buffer, std::size_t byteCount);

}  // namespace platform
