// Small window services for controls the portable code drives: liveness, text, progress bars.
// Where there is no window system they do nothing and report no window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Application.h"

namespace platform {

bool IsWindowAlive(WindowHandle window);  // IsWindow
void SetWindowTextOf(WindowHandle window, const std::string& text);
void ShowWindowHidden(WindowHandle window);  // ShowWindow with SW_HIDE

// Progress bar messages: PBM_SETRANGE32, PBM_SETRANGE (low and high word), PBM_SETPOS.
void SendProgressRange32(WindowHandle bar, std::int32_t low, std::int32_t high);
void SendProgressRange(WindowHandle bar, std::uint16_t low, std::uint16_t high);
void SendProgressPosition(WindowHandle bar, std::int32_t position);

}  // namespace platform
