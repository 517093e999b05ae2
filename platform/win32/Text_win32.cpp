// Lead bytes and OEM conversion from the system's ANSI and OEM code pages.
#include <windows.h>

#include "platform/Text.h"

namespace platform {

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

void OemToAnsiInPlace(std::string& text) {
    if (!text.empty()) OemToCharBuffA(text.data(), text.data(), static_cast<DWORD>(text.size()));
}

}  // namespace platform
