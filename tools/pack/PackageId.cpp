// A version 4 (random) GUID from the platform's secure random source.
#include "tools/pack/PackageId.h"

#include "platform/Random.h"
#include "tools/common/ToolException.h"

namespace sfxpack {

std::string NewPackageId() {
    unsigned char bytes[16];
    if (!platform::FillSecureRandom(bytes, sizeof bytes))
        throw CToolException("the system's secure random source failed; try again");
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string id;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        id += kHexDigits[bytes[i] >> 4];
        id += kHexDigits[bytes[i] & 0x0F];
    }
    return id;
}

}  // namespace sfxpack
