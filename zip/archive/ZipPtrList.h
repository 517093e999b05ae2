// The blocks handed to zlib, kept so that an inflation stopped half-way still frees them.
#pragma once

#include <zlib.h>

#include <memory>
#include <vector>

class CZipPtrList {
public:
    // zlib's allocation hooks; the opaque value is the list.
    static voidpf Allocate(voidpf list, uInt items, uInt size);
    static void Free(voidpf list, voidpf block);

    void FreeAll() { blocks.clear(); }
    bool IsEmpty() const { return blocks.empty(); }

private:
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
};
