// PageBuffer over reserved and committed virtual memory.
#include <windows.h>

#include <new>

#include "platform/PageBuffer.h"

namespace platform {

// A zero byte count maps nothing. A failed allocation throws std::bad_alloc, and committed pages
// start zero-filled.
PageBuffer::PageBuffer(std::size_t byteCount) : byteCount(byteCount) {
    if (byteCount == 0) return;
    void* pages = VirtualAlloc(nullptr, byteCount, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (pages == nullptr) throw std::bad_alloc();
    bytes = static_cast<unsigned char*>(pages);
    mappedBytes = byteCount;
}

// A zero size with MEM_RELEASE frees the whole reservation. After the reset, a second call frees
// nothing.
void PageBuffer::Release() {
    if (bytes != nullptr) VirtualFree(bytes, 0, MEM_RELEASE);
    bytes = nullptr;
    byteCount = mappedBytes = 0;
}

}  // namespace platform
