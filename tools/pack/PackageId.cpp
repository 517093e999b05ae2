// A version 4 (random) GUID from the platform's secure random source.
#include "tools/pack/PackageId.h"

#include "platform/Random.h"
#include "platform/Text.h"
#include "tools/common/ToolException.h"

namespace sfxpack {

std::string NewPackageId() {
    unsigned char bytes[16];
    if (!platform::FillSecureRandom(bytes, sizeof bytes))
        throw CToolException("the system's secure random source failed; try again");
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // The GUID form: 8-4-4-4-12 digits.
    const std::string digits = platform::HexDigits(bytes, sizeof bytes, true);
    return digits.substr(0, 8) + '-' + digits.substr(8, 4) + '-' + digits.substr(12, 4) + '-' +
           digits.substr(16, 4) + '-' + digits.substr(20);
}

}  // namespace sfxpack
