// The platform's error codes and their texts.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The calling thread's last system error (GetLastError on Windows, errno elsewhere).
std::uint32_t LastSystemError();
void SetLastSystemError(std::uint32_t code);

// True when a code says that a path does not exist: the file, or a folder on its way, is missing.
bool IsMissingPathError(std::uint32_t code);

// The runtime library's current error number (errno) and setting it.
int RuntimeErrorNumber();
void SetRuntimeErrorNumber(int value);

// The system's message text for a code, in the user's default language; empty when the system
// has none. On Windows the trailing line break the system adds is kept.
std::string SystemErrorText(std::uint32_t code);

}  // namespace platform
