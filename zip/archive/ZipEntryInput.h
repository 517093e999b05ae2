// Where an open entry's input blocks come from: the archive file read and decrypted in turn, or a
// helper that reads and decrypts them elsewhere.
#pragma once

#include <cstdint>

#include "zip/archive/ZipAutoBuffer.h"
#include "zip/format/ZipCrypto.h"

class CZipStorage;

// An entry's data in the archive file: where it starts (after the encryption header), its length,
// and the keys that decrypt its first byte.
struct CZipEntryData {
    std::uint64_t start = 0;
    std::uint32_t bytes = 0;
    CZipCrypto keys;
};

// What the reader hands its input when an entry opens.
struct CZipOpenedEntry {
    std::uint16_t index = 0;
    CZipEntryData data;
    CZipStorage* storage = nullptr;  // positioned at data.start
    CZipCrypto* crypto = nullptr;    // the reader's keys, as data.keys; none when not encrypted
    std::uint32_t blockBytes = 0;
};

// The reader asks its input for the open entry's blocks, one at a time, in file order. From Open
// to Close the storage and the keys belong to the input: the reader does not use them.
class CZipEntryInput {
public:
    virtual void Open(const CZipOpenedEntry& entry) = 0;
    // The next block, decrypted (valid until the next call or Close), and its size; 0 when the
    // input has none now: whoever feeds it asks the reader again once it has.
    virtual std::uint32_t Next(char*& block) = 0;
    virtual void Close() = 0;
    // The archive file closes: nothing read for it may reach another.
    virtual void ArchiveClosing() {}

protected:
    ~CZipEntryInput() = default;
};

// Reads each block when it is asked for, then decrypts it: the reader's own input.
class CZipFileInput : public CZipEntryInput {
public:
    void Open(const CZipOpenedEntry& entry) override;
    std::uint32_t Next(char*& block) override;
    void Close() override { buffer.Release(); }

protected:
    // Reads the next block as the file holds it (still encrypted) and returns its size.
    std::uint32_t ReadRaw();
    // The same into a block of the caller's, of the entry's block size.
    std::uint32_t ReadRawInto(char* block);
    // Decrypts the block read last.
    void Decrypt();
    char* Block() { return buffer.GetBuffer(); }
    std::uint32_t RawBytes() const { return rawBytes; }
    // What is left of the entry's data in the archive after the blocks read so far.
    std::uint32_t BytesLeft() const { return bytesLeft; }
    CZipCrypto* Keys() const { return crypto; }

private:
    CZipStorage* storage = nullptr;
    CZipCrypto* crypto = nullptr;
    CZipAutoBuffer buffer;
    std::uint32_t bytesLeft = 0;
    std::uint32_t rawBytes = 0;
};
