// A job object that follows a program and every process it starts, and tells through an event
// when the last of them has ended (the job's completion port, read on a thread of its own).
#pragma once

#include <windows.h>

#include <thread>

#include "platform/win32/Handles.h"

namespace platform {

class CProcessJob {
public:
    CProcessJob();
    ~CProcessJob();
    CProcessJob(const CProcessJob&) = delete;
    CProcessJob& operator=(const CProcessJob&) = delete;

    // Puts a process that has not run yet into the job; false when the system refuses (the
    // launcher itself sits in a job that allows no nesting, before Windows 8).
    bool Adopt(HANDLE process);
    // Signalled once no process of the job is left; valid only after Adopt succeeded.
    HANDLE EmptiedEvent() const { return emptied.get(); }

private:
    void WatchCompletions();

    NullKernelHandle job;
    NullKernelHandle port;
    NullKernelHandle emptied;
    std::thread watcher;
};

}  // namespace platform
