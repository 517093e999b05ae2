// The moves of PageBuffer; taking and giving back pages is in posix/ and win32/.
#include "platform/PageBuffer.h"

#include <utility>

namespace platform {

PageBuffer::~PageBuffer() { Release(); }

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr)),
      byteCount(std::exchange(other.byteCount, 0)),
      mappedBytes(std::exchange(other.mappedBytes, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        bytes = std::exchange(other.bytes, nullptr);
        byteCount = std::exchange(other.byteCount, 0);
        mappedBytes = std::exchange(other.mappedBytes, 0);
    }
    return *this;
}

}  // namespace platform
