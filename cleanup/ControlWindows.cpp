// The system's controls, through the platform's window services.
#include "cleanup/ControlWindows.h"

#include <cstdint>

#include "platform/Window.h"

namespace {

// Holds no state: each call goes straight to the matching platform window function.
class SystemWindows : public IControlWindows {
public:
    bool IsAlive(platform::WindowHandle window) override { return platform::IsWindowAlive(window); }
    void SetText(platform::WindowHandle window, const std::string& text) override {
        platform::SetWindowTextOf(window, text);
    }
    void SetProgressRange(platform::WindowHandle bar, int lower, int upper) override {
        // Both ends are cast to 16 bits, so callers keep the range within 0 to 65535.
        platform::SendProgressRange(bar, static_cast<std::uint16_t>(lower),
                                    static_cast<std::uint16_t>(upper));
    }
    void SetProgressPosition(platform::WindowHandle bar, int position) override {
        platform::SendProgressPosition(bar, position);
    }
};

}  // namespace

// One function-local instance, made on the first call and returned to every caller for the rest of
// the program.
IControlWindows& SystemControlWindows() {
    static SystemWindows windows;
    return windows;
}
