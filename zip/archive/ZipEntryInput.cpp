// The reader's own input: one block read from the archive file and decrypted at a time.
#include "zip/archive/ZipEntryInput.h"

#include <algorithm>

#include "zip/archive/ZipStorage.h"

// Takes the storage and the keys from the opened entry and sizes the buffer once to the entry's
// block size. Every later block fits it, and bytesLeft counts down from the data length.
void CZipFileInput::Open(const CZipOpenedEntry& entry) {
    storage = entry.storage;
    crypto = entry.crypto;
    bytesLeft = entry.data.bytes;
    rawBytes = 0;
    buffer.Allocate(entry.blockBytes);
}

// Reads the block, then decrypts it in place, so the size returned is the raw count. It is 0 once
// the entry's data is used up.
std::uint32_t CZipFileInput::Next(char*& block) {
    const std::uint32_t count = ReadRaw();
    Decrypt();
    block = Block();
    return count;
}

std::uint32_t CZipFileInput::ReadRaw() {
    rawBytes = ReadRawInto(buffer.GetBuffer());
    return rawBytes;
}

std::uint32_t CZipFileInput::ReadRawInto(char* block) {
    // With a block size of 4096 and 5000 bytes left, the reads give 4096, then 904, then 0.
    const std::uint32_t count = std::min(buffer.GetSize(), bytesLeft);
    storage->Read(block, count, false);
    bytesLeft -= count;
    return count;
}

void CZipFileInput::Decrypt() {
    // Only the bytes just read are decoded, so a short last block leaves the rest of the buffer as
    // it was.
    if (crypto != nullptr) crypto->Decode(buffer.GetBuffer(), rawBytes);
}
