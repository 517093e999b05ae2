// zlib's allocation hooks over a list of owned blocks.
#include "zip/archive/ZipPtrList.h"

#include <algorithm>
#include <new>

voidpf CZipPtrList::Allocate(voidpf list, uInt items, uInt size) {
    auto& self = *static_cast<CZipPtrList*>(list);
    // zlib is C: a failure must come back as no block, never as an exception.
    try {
        auto block = std::make_unique<unsigned char[]>(std::size_t{items} * size);
        self.blocks.push_back(std::move(block));
        return self.blocks.back().get();
    } catch (const std::bad_alloc&) {
        return Z_NULL;
    }
}

void CZipPtrList::Free(voidpf list, voidpf block) {
    auto& blocks = static_cast<CZipPtrList*>(list)->blocks;
    auto found = std::find_if(blocks.begin(), blocks.end(),
                              [block](const auto& owned) { return owned.get() == block; });
    if (found != blocks.end()) blocks.erase(found);
}
