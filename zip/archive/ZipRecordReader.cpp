// Records handed out of large reads.
#include "zip/archive/ZipRecordReader.h"

#include <algorithm>
#include <cstring>

#include "zip/archive/ZipException.h"
#include "zip/archive/ZipStorage.h"

// A chunk size of 0 becomes 1, so every refill asks for bytes beyond those kept.
CZipRecordReader::CZipRecordReader(CZipStorage& storage_, std::uint32_t chunkBytes_)
    : storage(storage_), chunkBytes(std::max<std::uint32_t>(chunkBytes_, 1)) {}

const unsigned char* CZipRecordReader::Take(std::uint32_t n) {
    // Refills only when fewer than n bytes are untaken, moving those to the front; extra bytes
    // read stay for later records.
    if (end - next < n) {
        const std::size_t kept = end - next;
        if (kept != 0) std::memmove(buffer.data(), buffer.data() + next, kept);
        next = 0;
        end = kept;
        // For example, 30 bytes kept, n 46 and chunk 4096 give a buffer of 4126 bytes.
        buffer.resize(std::max<std::size_t>(kept + chunkBytes, n));
        while (end < n) {
            const std::uint32_t got = storage.File().Read(
                buffer.data() + end, static_cast<std::uint32_t>(buffer.size() - end));
            if (got == 0) storage.ThrowError(CZipException::badZipFile);
            end += got;
        }
    }
    const unsigned char* taken = buffer.data() + next;
    next += n;
    return taken;
}
