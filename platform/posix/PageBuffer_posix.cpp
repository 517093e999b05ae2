// PageBuffer over anonymous private mappings.
#include <sys/mman.h>

#include <new>

#include "platform/PageBuffer.h"

namespace platform {

// A size of zero maps nothing. Anonymous pages come zero-filled, and a failed mapping throws
// bad_alloc.
PageBuffer::PageBuffer(std::size_t byteCount) : byteCount(byteCount) {
    if (byteCount == 0) return;
    void* pages =
        mmap(nullptr, byteCount, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    bytes = static_cast<unsigned char*>(pages);
    mappedBytes = byteCount;
}

// Unmaps with the size recorded at mapping and zeroes both counts, so a second call does nothing.
void PageBuffer::Release() {
    if (bytes != nullptr) munmap(bytes, mappedBytes);
    bytes = nullptr;
    byteCount = mappedBytes = 0;
}

}  // namespace platform
