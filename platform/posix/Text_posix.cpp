// Single-byte code page on POSIX: no lead bytes.
#include "platform/Text.h"

namespace platform {

bool IsLeadByte(unsigned char) { return false; }

}  // namespace platform
