// A progress bar control that takes byte counts of any size: ranges beyond the bar's signed
// 32-bit range are scaled down, and every position with them.
#pragma once

#include <cstdint>

#include "platform/Application.h"

class CProgressCtrl {
public:
    void Attach(platform::WindowHandle bar) { window = bar; }
    platform::WindowHandle GetSafeHwnd() const { return window; }
    bool IsWindowAlive() const;

    // PBM_SETRANGE32 with 0 .. total, scaled so that total fits a signed 32-bit value.
    void SetRange(std::uint64_t total);
    // PBM_SETPOS with the position scaled as the range was.
    void SetPos(std::uint64_t position);
    // Bits dropped from ranges and positions (0 for totals below 2^31).
    unsigned Shift() const { return shift; }

private:
    platform::WindowHandle window = nullptr;
    unsigned shift = 0;
};
