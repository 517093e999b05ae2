// Elevation as the effective user.
#include <unistd.h>

#include "platform/Elevation.h"

namespace platform {

bool IsProcessElevated() { return ::geteuid() == 0; }

}  // namespace platform
