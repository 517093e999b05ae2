// A started program's descendants on POSIX: its process group, watched through /proc.
#pragma once

#include <sys/types.h>

namespace platform {

// True while a process of the group runs (zombies waiting to be collected do not count).
bool ProcessGroupHasLiveMember(pid_t group);

// Returns once no process of the group runs any more.
void WaitForProcessGroup(pid_t group);

}  // namespace platform
