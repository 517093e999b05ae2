// A job object that follows a program and every process it starts, and tells through an event
// when the last of them has ended (the job's completion port, read on a thread of its own), and
// the wait for it that does not rely on that notice alone.
#pragma once

#include <windows.h>

#include <thread>

#include "platform/win32/Handles.h"

namespace platform {

// What a wait for a job's end asks of the job: the notice that no process is left and, since
// the system does not promise to deliver that notice, the count of processes still running.
class IJobWatch {
public:
    virtual ~IJobWatch() = default;
    // Signalled once the notice that no process is left has come.
    virtual HANDLE EmptiedEvent() const = 0;
    // False once no process of the job runs; true while some do or when the job cannot tell.
    virtual bool HasActiveProcesses() const = 0;
};

// How often a wait for a job asks for its count when no notice comes.
constexpr DWORD kJobCountCheckMilliseconds = 1000;

// Waits, dispatching window messages, until the job's notice comes or its count, asked every
// checkMilliseconds, falls to zero.
void WaitForEmptyJobDispatching(const IJobWatch& job,
                                DWORD checkMilliseconds = kJobCountCheckMilliseconds);

class CProcessJob : public IJobWatch {
public:
    CProcessJob();
    ~CProcessJob();
    CProcessJob(const CProcessJob&) = delete;
    CProcessJob& operator=(const CProcessJob&) = delete;

    // Puts a process that has not run yet into the job; false when the system refuses (the
    // launcher itself sits in a job that allows no nesting, before Windows 8).
    bool Adopt(HANDLE process);
    // Signalled once no process of the job is left; valid only after Adopt succeeded.
    HANDLE EmptiedEvent() const override { return emptied.get(); }
    bool HasActiveProcesses() const override;

private:
    void WatchCompletions();

    NullKernelHandle job;
    NullKernelHandle port;
    NullKernelHandle emptied;
    std::thread watcher;
};

}  // namespace platform
