// The job that follows a started program's descendants, over a job completion port.
#include "platform/win32/ProcessJob.h"

#include "platform/win32/MessageWait.h"

namespace platform {

namespace {

// The key tells the job's notices apart from the stop packet the destructor posts to the same
// port.
constexpr ULONG_PTR kJobKey = 1;
constexpr ULONG_PTR kStopKey = 2;

}  // namespace

// Any of the three may fail and stay null; Adopt then refuses.
CProcessJob::CProcessJob()
    : job(CreateJobObjectW(nullptr, nullptr)),
      port(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1)),
      emptied(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

// The stop packet wakes the watcher so that join cannot block for ever. If the watcher has already
// ended, the packet is simply left in the port. A joinable std::thread must be joined before it is
// destroyed.
CProcessJob::~CProcessJob() {
    if (!watcher.joinable()) return;
    PostQueuedCompletionStatus(port.get(), 0, kStopKey, nullptr);
    watcher.join();
}

// Works once: it refuses while a watcher exists. A failure to set the breakaway limit is ignored.
// The watcher starts only after the process is in the job.
bool CProcessJob::Adopt(HANDLE process) {
    if (!job || !port || !emptied || watcher.joinable()) return false;
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
    association.CompletionKey = reinterpret_cast<PVOID>(kJobKey);
    association.CompletionPort = port.get();
    if (!SetInformationJobObject(job.get(), JobObjectAssociateCompletionPortInformation,
                                 &association, sizeof association))
        return false;
    // A process that asks to leave the job may (some installers do); it is then not waited for.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    if (!AssignProcessToJobObject(job.get(), process)) return false;
    watcher = std::thread([this] { WatchCompletions(); });
    return true;
}

// Runs on the watcher thread. Job messages other than "no process left" are skipped and the loop
// waits again.
void CProcessJob::WatchCompletions() {
    for (;;) {
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED overlapped = nullptr;
        const BOOL got =
            GetQueuedCompletionStatus(port.get(), &message, &key, &overlapped, INFINITE);
        if (got && key == kStopKey) return;
        // A port that fails can report nothing more: the wait must not outlive it.
        if (!got || (key == kJobKey && message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO)) {
            SetEvent(emptied.get());
            return;
        }
    }
}

// A job that cannot be queried answers true, so the wait then rests on the event alone.
bool CProcessJob::HasActiveProcesses() const {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!job || !QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation,
                                           &accounting, sizeof accounting, nullptr))
        return true;
    return accounting.ActiveProcesses != 0;
}

// Ends when the event is signalled or when the count, asked every checkMilliseconds, falls to
// zero.
void WaitForEmptyJobDispatching(const IJobWatch& job, DWORD checkMilliseconds) {
    WaitForObjectDispatching(job.EmptiedEvent(), checkMilliseconds,
                             [&job] { return !job.HasActiveProcesses(); });
}

}  // namespace platform
