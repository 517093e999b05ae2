// The traditional PKWARE decryption: three keys updated per byte through the CRC-32 table.
#pragma once

#include <zlib.h>

#include <cstdint>

class CZipCrypto {
  public:
    CZipCrypto() : crcTable(get_crc_table()) {}

    // The published initial key values, then every password byte fed through the update.
    void Initialize(const char* password, std::uint32_t length) {
        keys[0] = 0x12345678;
        keys[1] = 0x23456789;
        keys[2] = 0x34567890;
        for (std::uint32_t i = 0; i < length; ++i)
            UpdateKeys(static_cast<unsigned char>(password[i]));
    }

    // Decrypts in place; every plain byte updates the keys.
    void Decode(char* buffer, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            unsigned char plain = static_cast<unsigned char>(buffer[i]) ^ KeyStreamByte();
            UpdateKeys(plain);
            buffer[i] = static_cast<char>(plain);
        }
    }

  private:
    std::uint32_t CrcStep(std::uint32_t crc, unsigned char byte) const {
        return static_cast<std::uint32_t>(crcTable[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
    }
    unsigned char KeyStreamByte() const {
        std::uint32_t temp = (keys[2] & 0xFFFF) | 2;
        return static_cast<unsigned char>((temp * (temp ^ 1)) >> 8);
    }
    void UpdateKeys(unsigned char plain) {
        keys[0] = CrcStep(keys[0], plain);
        keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1;
        keys[2] = CrcStep(keys[2], static_cast<unsigned char>(keys[1] >> 24));
    }

    const z_crc_t* crcTable;
    std::uint32_t keys[3] = {0, 0, 0};
};
