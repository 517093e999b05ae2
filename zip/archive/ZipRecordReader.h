// The archive's bytes from one position on, read in large chunks and handed out record by record:
// the central directory is hundreds of small records, which one read each would make as many
// system calls (and, in every lane that opens the archive, as many again).
#pragma once

#include <cstdint>
#include <vector>

class CZipStorage;

class CZipRecordReader {
public:
    // Reads from the storage's current position on, chunkBytes at a time.
    CZipRecordReader(CZipStorage& storage, std::uint32_t chunkBytes);

    // The next n bytes, valid until the next call; an archive that ends first raises
    // badZipFile, as a short read of the storage does.
    const unsigned char* Take(std::uint32_t n);

private:
    CZipStorage& storage;
    std::uint32_t chunkBytes;
    std::vector<unsigned char> buffer;
    std::size_t next = 0;  // first byte not yet taken
    std::size_t end = 0;   // first byte not yet read
};
