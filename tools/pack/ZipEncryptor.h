// The traditional PKWARE stream encryption of ZIP entries (the writing direction).
#pragma once

#include <cstdint>
#include <string>

#include "zip/format/ZipCrypto.h"
#include "zip/format/ZipFormat.h"

namespace sfxpack {

class ZipEncryptor {
public:
    explicit ZipEncryptor(const std::string& password);

    // Encrypts in place; the keys advance with every plain byte.
    void Encrypt(unsigned char* bytes, std::uint32_t byteCount);

    // Builds the encrypted header: 11 bytes of the MD5 digest of the password and entryIdentity
    // (the entry's name, CRC and sizes), then the check byte (the high byte of the entry's
    // CRC-32). Derived rather than random so that one tree packed with one pid gives the same
    // package; entries still start from different keys, and the bytes mean nothing without the
    // password.
    void MakeHeader(const std::string& entryIdentity, std::uint32_t crc32,
                    unsigned char (&header)[zipformat::kEncryptionHeaderSize]);

private:
    CZipCrypto crypto;
    std::string password;
};

// The identity MakeHeader derives an entry's header from: its name, CRC, size, and the byte count
// of its (deflated or stored) data behind the header. One form for every way an entry is written,
// so its header does not depend on which path wrote it.
std::string EntryIdentity(const std::string& name, std::uint32_t crc32, std::uint64_t plainBytes,
                          std::uint64_t dataBytes);

}  // namespace sfxpack
