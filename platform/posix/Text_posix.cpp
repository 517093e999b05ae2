// Single-byte code page on POSIX: no lead bytes, no OEM conversion.
#include "platform/Text.h"

namespace platform {

bool IsLeadByte(unsigned char) { return false; }

// POSIX has no OEM code page: names of system-0 entries keep their bytes.
void OemToAnsiInPlace(std::string&) {}

}  // namespace platform
