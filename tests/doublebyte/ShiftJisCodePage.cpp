// The lead-byte table of code page 932 (Shift JIS) for the double-byte test binaries: linked
// before the platform library, this definition replaces the system's lead-byte test.
#include "platform/Text.h"

namespace platform {

bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0; }

}  // namespace platform
