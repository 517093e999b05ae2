// Traditional PKWARE encryption: three keys updated through CRC-32 with every plain byte.
#include "tools/ZipEncryptor.h"

#include <zlib.h>

#include "platform/Random.h"
#include "tools/ToolException.h"

namespace sfxpack {

namespace {

// Advances a CRC-32 register by one byte using zlib's table: the low 8 bits of the register XOR
// the byte pick a table entry, and that entry is XORed with the register shifted right by 8. No
// inversion is applied before or after, because the keys hold the raw register.
std::uint32_t CrcStep(std::uint32_t crc, unsigned char byte) {
    // The table pointer is fetched once, on the first call. C++ makes that static initialisation
    // thread-safe.
    static const z_crc_t* const table = get_crc_table();
    return static_cast<std::uint32_t>(table[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
}

}  // namespace

ZipEncryptor::ZipEncryptor(const std::string& password) {
    // The published initial key values of the ZIP application note.
    keys[0] = 0x12345678;
    keys[1] = 0x23456789;
    keys[2] = 0x34567890;
    // Each password byte advances the keys just as a plain data byte would, so the starting state
    // depends on every byte of the password in order.
    for (char c : password) UpdateKeys(static_cast<unsigned char>(c));
}

void ZipEncryptor::UpdateKeys(unsigned char plainByte) {
    keys[0] = CrcStep(keys[0], plainByte);
    // The unsigned arithmetic wraps modulo 2^32. The new keys[0] must already be in place here,
    // because its low byte feeds this key.
    keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1;
    keys[2] = CrcStep(keys[2], static_cast<unsigned char>(keys[1] >> 24));
}

unsigned char ZipEncryptor::KeyStreamByte() const {
    // Setting bit 1 keeps temp from being zero. The result is bits 8–15 of temp*(temp^1). For
    // example, keys[2] = 0 gives temp 2, and 2*3 = 6 shifted right by 8 gives 0.
    std::uint32_t temp = (keys[2] | 2) & 0xFFFF;
    return static_cast<unsigned char>((temp * (temp ^ 1)) >> 8);
}

void ZipEncryptor::Encrypt(unsigned char* bytes, std::size_t byteCount) {
    for (std::size_t i = 0; i < byteCount; ++i) {
        unsigned char plain = bytes[i];
        // The key-stream byte is taken before the keys advance. The keys then advance with the
        // plain byte, not the cipher byte, so a reader must update with each byte it has just
        // decrypted.
        bytes[i] = static_cast<unsigned char>(plain ^ KeyStreamByte());
        UpdateKeys(plain);
    }
}

// The random bytes and the check byte go through the same key stream as the data. The keys left
// behind are therefore the ones the entry's data must be encrypted with, so MakeHeader comes
// before Encrypt on that entry.
void ZipEncryptor::MakeHeader(std::uint32_t crc32, unsigned char (&header)[kHeaderBytes]) {
    if (!platform::FillSecureRandom(header, kHeaderBytes - 1))
        throw CToolException("the system's secure random source failed; try again");
    header[kHeaderBytes - 1] = static_cast<unsigned char>(crc32 >> 24);
    Encrypt(header, kHeaderBytes);
}

}  // namespace sfxpack
