// PasswordDigest: the MD5 message digest (RFC 1321) that turns a package id into the archive
// password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PasswordDigest {
public:
    PasswordDigest() { Initialise(); }
    ~PasswordDigest() { Wipe(); }
    PasswordDigest(const PasswordDigest&) = delete;
    PasswordDigest& operator=(const PasswordDigest&) = delete;

    // Feeds length bytes.
    void Update(const void* data, std::size_t length);
    // Finishes the digest and returns it as 32 lowercase hexadecimal digits. The context is then
    // wiped and initialised again, ready for a new message.
    std::string DigestToHex();

private:
    void Initialise();
    void Wipe();
    void Transform(const unsigned char block[64]);

    std::uint32_t state[4];
    std::uint32_t count[2];  // bits fed so far, low word first
    unsigned char buffer[64];
    unsigned char digest[16];
};

// The digest of length bytes at text as hexadecimal text; empty for a null pointer.
std::string DigestTextToHex(const char* text, std::size_t length);
