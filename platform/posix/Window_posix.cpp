// No window system: there are no windows to drive.
#include "platform/Window.h"

namespace platform {

bool IsWindowAlive(WindowHandle) { return false; }
void SetWindowTextOf(WindowHandle, const std::string&) {}
void ShowWindowHidden(WindowHandle) {}
void SendProgressRange32(WindowHandle, std::int32_t, std::int32_t) {}
void SendProgressRange(WindowHandle, std::uint16_t, std::uint16_t) {}
void SendProgressPosition(WindowHandle, std::int32_t) {}

}  // namespace platform
