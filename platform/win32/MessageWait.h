// Waiting for a kernel object while this thread's window messages keep flowing.
#pragma once

#include <windows.h>

#include <functional>

namespace platform {

// Waits for the object while dispatching this thread's window messages, except mouse movement
// and left button presses, which are dropped. Every checkMilliseconds, however many messages
// come meanwhile, done() is asked and a true answer ends the wait; a failing wait ends it too.
void WaitForObjectDispatching(HANDLE object, DWORD checkMilliseconds = INFINITE,
                              const std::function<bool()>& done = {});

}  // namespace platform
