// The wait for a job's last process when the system's "no process left" notice never comes.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "platform/win32/Handles.h"
#include "platform/win32/ProcessJob.h"
#include "platform/win32/WideText.h"

namespace {

// A real job whose notice is lost on its way: the wait sees an event that is never set.
class NoticeDroppingJob : public platform::IJobWatch {
public:
    explicit NoticeDroppingJob(const platform::CProcessJob& job_) : job(job_) {}
    HANDLE EmptiedEvent() const override { return never.get(); }
    bool HasActiveProcesses() const override { return job.HasActiveProcesses(); }

private:
    const platform::CProcessJob& job;
    platform::NullKernelHandle never{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// Starts the recorder (exit code 4) suspended inside the job; the returned handles own it.
struct StartedInJob {
    platform::NullKernelHandle process, thread;
};

StartedInJob StartRecorderInJob(platform::CProcessJob& job, const std::string& record) {
    const std::string line =
        "\"" + testsupport::BinPath(testsupport::kRecorderProgram) + "\" \"" + record + "\" 4";
    const platform::WideString wide = platform::Wide(line);
    std::vector<wchar_t> buffer(wide.begin(), wide.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    StartedInJob started;
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &info))
        return started;
    started.process.reset(info.hProcess);
    started.thread.reset(info.hThread);
    if (!job.Adopt(info.hProcess)) TerminateProcess(info.hProcess, 1);
    return started;
}

TEST(JobWait, EndsOnTheProcessCountWhenTheNoticeIsLost) {
    testsupport::ScratchFolder scratch;
    const std::string record = scratch / "record.txt";
    platform::CProcessJob job;
    const StartedInJob started = StartRecorderInJob(job, record);
    const platform::NullKernelHandle& process = started.process;
    ASSERT_TRUE(process);
    EXPECT_TRUE(job.HasActiveProcesses());
    ResumeThread(started.thread.get());

    // Relying on the notice alone, this would wait for ever.
    platform::WaitForEmptyJobDispatching(NoticeDroppingJob(job), 50);
    EXPECT_FALSE(job.HasActiveProcesses());
    EXPECT_EQ(WaitForSingleObject(process.get(), 0), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 4u);
    EXPECT_TRUE(testsupport::Exists(record));
}

TEST(JobWait, CountIsAskedWhileMessagesKeepComing) {
    testsupport::ScratchFolder scratch;
    platform::CProcessJob job;
    const StartedInJob started = StartRecorderInJob(job, scratch / "record.txt");
    ASSERT_TRUE(started.process);
    ASSERT_TRUE(job.HasActiveProcesses());
    // A message every few milliseconds, never a quiet second, for far longer than the program
    // runs; the flood ends by itself so that a wait that only asks when it is quiet still ends.
    constexpr int kMostMessages = 4000;
    const DWORD waiter = GetCurrentThreadId();
    MSG probe;
    PeekMessageW(&probe, nullptr, 0, 0, PM_NOREMOVE);  // gives this thread its queue
    std::atomic<bool> waitOver{false};
    std::atomic<int> posted{0};
    std::thread flood([&] {
        while (!waitOver && posted < kMostMessages) {
            PostThreadMessageW(waiter, WM_APP, 0, 0);
            ++posted;
            Sleep(5);
        }
    });
    ResumeThread(started.thread.get());
    platform::WaitForEmptyJobDispatching(NoticeDroppingJob(job), 100);
    waitOver = true;
    flood.join();
    EXPECT_FALSE(job.HasActiveProcesses());
    EXPECT_LT(posted.load(), kMostMessages) << "the wait ended only once the messages stopped";
}

}  // namespace
#endif
