// The traditional PKWARE encryption, both directions: three keys updated per byte through the
// CRC-32 table.
#pragma once

#include <zlib.h>

#include <cstddef>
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
            UpdateKeys(crcTable, keys[0], keys[1], keys[2],
                       static_cast<unsigned char>(password[i]));
    }

    // Decrypts in place; every plain byte updates the keys. Each byte depends on the one before
    // (one serial chain), so the loop keeps the keys in locals and leaves nothing else in it.
    void Decode(char* buffer, std::uint32_t count) { Run<DecodeByte>(buffer, count); }

    // Decrypts count bytes of N independent streams in one loop. One stream leaves the processor
    // waiting on its chain most of the time; chains side by side fill that wait, up to the
    // processor's execution units (bench/MicroBenchmarks.cpp measures how many).
    template <std::size_t N>
    static void DecodeMany(CZipCrypto* const (&cryptos)[N], char* const (&buffers)[N],
                           std::uint32_t count) {
        const z_crc_t* const table = cryptos[0]->crcTable;
        std::uint32_t key0[N], key1[N], key2[N];
        unsigned char* byte[N];
        for (std::size_t n = 0; n < N; ++n) {
            key0[n] = cryptos[n]->keys[0];
            key1[n] = cryptos[n]->keys[1];
            key2[n] = cryptos[n]->keys[2];
            byte[n] = reinterpret_cast<unsigned char*>(buffers[n]);
        }
        // Unrolled so that the keys can live in registers below -O3: native GCC at -O2 then runs
        // four chains at about 410 MB/s instead of 264. mingw-w64 still needs -O3 for that, so
        // the launcher builds the lanes' loop at -O3 (zip/CMakeLists.txt).
        for (std::uint32_t i = 0; i < count; ++i) {
#pragma GCC unroll 8
            for (std::size_t n = 0; n < N; ++n)
                DecodeByte(table, key0[n], key1[n], key2[n], byte[n][i]);
        }
        for (std::size_t n = 0; n < N; ++n) {
            cryptos[n]->keys[0] = key0[n];
            cryptos[n]->keys[1] = key1[n];
            cryptos[n]->keys[2] = key2[n];
        }
    }
    static void DecodeTwo(CZipCrypto& first, char* firstBuffer, CZipCrypto& second,
                          char* secondBuffer, std::uint32_t count) {
        DecodeMany<2>({&first, &second}, {firstBuffer, secondBuffer}, count);
    }

    // Encrypts in place; every plain byte updates the keys (sfxpack's writing direction).
    void Encode(char* buffer, std::uint32_t count) { Run<EncodeByte>(buffer, count); }

    // Equal keys decrypt the same bytes to the same plain text.
    bool HasSameKeys(const CZipCrypto& other) const {
        return keys[0] == other.keys[0] && keys[1] == other.keys[1] && keys[2] == other.keys[2];
    }

private:
    using ByteStep = void (*)(const z_crc_t*, std::uint32_t&, std::uint32_t&, std::uint32_t&,
                              unsigned char&);

    // One direction over a buffer, the step known at compile time so that it is inlined.
    template <ByteStep step>
    void Run(char* buffer, std::uint32_t count) {
        const z_crc_t* const table = crcTable;
        std::uint32_t key0 = keys[0], key1 = keys[1], key2 = keys[2];
        unsigned char* byte = reinterpret_cast<unsigned char*>(buffer);
        unsigned char* const end = byte + count;
        for (; byte != end; ++byte) step(table, key0, key1, key2, *byte);
        keys[0] = key0;
        keys[1] = key1;
        keys[2] = key2;
    }

    // The keys take in one plain byte.
    static void UpdateKeys(const z_crc_t* table, std::uint32_t& key0, std::uint32_t& key1,
                           std::uint32_t& key2, std::uint32_t plain) {
        key0 = static_cast<std::uint32_t>(table[(key0 ^ plain) & 0xFF]) ^ (key0 >> 8);
        key1 = (key1 + (key0 & 0xFF)) * 134775813u + 1;
        key2 = static_cast<std::uint32_t>(table[(key2 ^ (key1 >> 24)) & 0xFF]) ^ (key2 >> 8);
    }
    // What the next byte is masked with (in the low 8 bits). Those bits of the product depend on
    // key2's low 16 bits only, so the usual masking of key2 to 16 bits is left out: one
    // instruction less on the decryption chain, about 4 % more bytes a second at four chains.
    static std::uint32_t KeyStream(std::uint32_t key2) {
        const std::uint32_t temp = key2 | 2;
        return (temp * (temp ^ 1)) >> 8;
    }
    static void DecodeByte(const z_crc_t* table, std::uint32_t& key0, std::uint32_t& key1,
                           std::uint32_t& key2, unsigned char& byte) {
        const std::uint32_t plain = (byte ^ KeyStream(key2)) & 0xFF;
        byte = static_cast<unsigned char>(plain);
        UpdateKeys(table, key0, key1, key2, plain);
    }
    static void EncodeByte(const z_crc_t* table, std::uint32_t& key0, std::uint32_t& key1,
                           std::uint32_t& key2, unsigned char& byte) {
        const std::uint32_t plain = byte;
        byte = static_cast<unsigned char>((plain ^ KeyStream(key2)) & 0xFF);
        UpdateKeys(table, key0, key1, key2, plain);
    }

    const z_crc_t* crcTable;
    std::uint32_t keys[3] = {0, 0, 0};
};
