// The traditional PKWARE stream encryption of ZIP entries (the writing direction).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sfxpack {

class ZipEncryptor {
public:
    // The header is 12 bytes that precede the entry's data; its last byte is the check byte.
    static constexpr std::size_t kHeaderBytes = 12;

    explicit ZipEncryptor(const std::string& password);

    // Encrypts in place; the keys advance with every plain byte.
    void Encrypt(unsigned char* bytes, std::size_t byteCount);

    // Builds the encrypted header: 11 secure random bytes, then the check byte (the high byte of
    // the entry's CRC-32). Throws CToolException when the random source fails.
    void MakeHeader(std::uint32_t crc32, unsigned char (&header)[kHeaderBytes]);

private:
    void UpdateKeys(unsigned char plainByte);
    unsigned char KeyStreamByte() const;

    std::uint32_t keys[3];
};

}  // namespace sfxpack
