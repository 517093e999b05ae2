// Traditional PKWARE encryption over the reader's own key schedule, plus the random header.
#include "tools/pack/ZipEncryptor.h"

#include "platform/Random.h"
#include "tools/common/ToolException.h"

namespace sfxpack {

ZipEncryptor::ZipEncryptor(const std::string& password) {
    crypto.Initialize(password.data(), static_cast<std::uint32_t>(password.size()));
}

void ZipEncryptor::Encrypt(unsigned char* bytes, std::uint32_t byteCount) {
    crypto.Encode(reinterpret_cast<char*>(bytes), byteCount);
}

void ZipEncryptor::MakeHeader(std::uint32_t crc32,
                              unsigned char (&header)[zipformat::kEncryptionHeaderSize]) {
    constexpr std::uint32_t kHeaderBytes = sizeof header;
    if (!platform::FillSecureRandom(header, kHeaderBytes - 1))
        throw CToolException("the system's secure random source failed; try again");
    header[kHeaderBytes - 1] = static_cast<unsigned char>(crc32 >> 24);
    Encrypt(header, kHeaderBytes);
}

}  // namespace sfxpack
