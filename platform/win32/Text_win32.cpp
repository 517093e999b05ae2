// Lead bytes of the system's ANSI code page.
#include <windows.h>

#include "platform/Text.h"

namespace platform {

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

}  // namespace platform
