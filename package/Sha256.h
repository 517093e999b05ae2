// Sha256: the SHA-256 message digest (FIPS 180-4), which names a cache package's entries by their
// bytes: sfxpack records it, the launcher checks every file it places in the cache against it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
public:
    using Digest = std::array<unsigned char, 32>;

    Sha256() { Reset(); }

    // Feeds byteCount bytes.
    void Update(const void* data, std::size_t byteCount);
    // Finishes the message and returns its digest; the object starts a new message afterwards.
    Digest Finish();

private:
    void Reset();
    void Compress(const unsigned char block[64]);

    std::uint32_t state[8];
    std::uint64_t messageBytes;  // fed so far
    unsigned char pending[64];   // bytes of an incomplete block
    std::size_t pendingBytes;
};

// The digest of byteCount bytes.
Sha256::Digest Sha256Of(const void* data, std::size_t byteCount);
// 64 lowercase hexadecimal digits.
std::string DigestToHex(const Sha256::Digest& digest);
