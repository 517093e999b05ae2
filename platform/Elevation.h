// Whether this process runs with rights its user's other processes lack, so that what they may
// have written is not run with those rights unchecked.
#pragma once

namespace platform {

// Windows: the token is elevated (an administrator's full token, "Run as administrator").
// POSIX: the effective user is root.
bool IsProcessElevated();

}  // namespace platform
