// Large byte buffers taken straight from the system's pages: given back to the system when
// freed (the C library's heap may keep freed blocks resident), and a page of room never written
// is never made resident.
#pragma once

#include <cstddef>

namespace platform {

class PageBuffer {
public:
    PageBuffer() = default;
    // Zero bytes until written. Throws std::bad_alloc when the system has no room.
    explicit PageBuffer(std::size_t byteCount);
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    unsigned char* data() { return bytes; }
    const unsigned char* data() const { return bytes; }
    std::size_t size() const { return byteCount; }
    // Only shortens what size() reports; the pages stay until the buffer goes.
    void Shorten(std::size_t newByteCount) {
        if (newByteCount < byteCount) byteCount = newByteCount;
    }

private:
    void Release();

    unsigned char* bytes = nullptr;
    std::size_t byteCount = 0;
    std::size_t mappedBytes = 0;
};

}  // namespace platform
