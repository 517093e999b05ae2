// The scaling of byte counts into the progress bar's range, shared by both platforms.
#include "platform/ProgressCtrl.h"

#include <algorithm>

#include "platform/Window.h"

namespace {

constexpr std::uint64_t kLargestPosition = 0x7FFFFFFF;

}  // namespace

bool CProgressCtrl::IsWindowAlive() const { return window && platform::IsWindowAlive(window); }

void CProgressCtrl::SetRange(std::uint64_t total) {
    shift = 0;
    while ((total >> shift) > kLargestPosition) ++shift;
    platform::SendProgressRange32(window, 0, static_cast<std::int32_t>(total >> shift));
}

void CProgressCtrl::SetPos(std::uint64_t position) {
    platform::SendProgressPosition(
        window, static_cast<std::int32_t>(std::min(position >> shift, kLargestPosition)));
}
