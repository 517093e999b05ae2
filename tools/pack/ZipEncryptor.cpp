// Traditional PKWARE encryption over the reader's own key schedule, plus the derived header.
#include "tools/pack/ZipEncryptor.h"

#include "package/PasswordDigest.h"

namespace sfxpack {

// The password is kept because MakeHeader digests it again for every header. The key schedule
// starts from it only here, so each later Encrypt or MakeHeader call continues one key stream, and
// calls must come in the order the bytes are written.
ZipEncryptor::ZipEncryptor(const std::string& password) : password(password) {
    crypto.Initialize(password.data(), static_cast<std::uint32_t>(password.size()));
}

void ZipEncryptor::Encrypt(unsigned char* bytes, std::uint32_t byteCount) {
    crypto.Encode(reinterpret_cast<char*>(bytes), byteCount);
}

void ZipEncryptor::MakeHeader(const std::string& entryIdentity, std::uint32_t crc32,
                              unsigned char (&header)[zipformat::kEncryptionHeaderSize]) {
    constexpr std::uint32_t kHeaderBytes = sizeof header;
    PasswordDigest digest;
    digest.Update(password.data(), password.size());
    digest.Update("\0", 1);  // keeps password and identity apart
    digest.Update(entryIdentity.data(), entryIdentity.size());
    const std::string hex = digest.DigestToHex();
    // Bytes 0 to 10 take the first 22 hex digits of the digest, two digits per byte; for example,
    // the digits "3f" give 0x3F.
    for (std::uint32_t i = 0; i + 1 < kHeaderBytes; ++i)
        header[i] = static_cast<unsigned char>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    // The last byte is the traditional check byte, the CRC's high byte, which a reader compares
    // after decrypting the header.
    header[kHeaderBytes - 1] = static_cast<unsigned char>(crc32 >> 24);
    // Encrypting the header advances the keys, so the entry's data encrypted next continues from
    // the state the header leaves.
    Encrypt(header, kHeaderBytes);
}

std::string EntryIdentity(const std::string& name, std::uint32_t crc32, std::uint64_t plainBytes,
                          std::uint64_t dataBytes) {
    return name + '\0' + std::to_string(crc32) + ' ' + std::to_string(plainBytes) + ' ' +
           std::to_string(dataBytes);
}

}  // namespace sfxpack
