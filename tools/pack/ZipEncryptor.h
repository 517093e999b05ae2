// The traditional PKWARE stream encryption of ZIP entries (the writing direction).
#pragma once

#include <cstdint>
#include <string>

#include "zip/ZipCrypto.h"
#include "zip/ZipFormat.h"

namespace sfxpack {

class ZipEncryptor {
public:
    explicit ZipEncryptor(const std::string& password);

    // Encrypts in place; the keys advance with every plain byte.
    void Encrypt(unsigned char* bytes, std::uint32_t byteCount);

    // Builds the encrypted header: 11 secure random bytes, then the check byte (the high byte of
    // the entry's CRC-32). Throws CToolException when the random source fails.
    void MakeHeader(std::uint32_t crc32, unsigned char (&header)[zipformat::kEncryptionHeaderSize]);

private:
    CZipCrypto crypto;
};

}  // namespace sfxpack
