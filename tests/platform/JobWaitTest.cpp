// The wait for a job's last process when the system's "no process left" notice never comes.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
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

TEST(JobWait, EndsOnTheProcessCountWhenTheNoticeIsLost) {
    testsupport::ScratchFolder scratch;
    const std::string record = scratch / "record.txt";
    const std::string line =
        "\"" + testsupport::BinPath(testsupport::kRecorderProgram) + "\" \"" + record + "\" 4";
    const platform::WideString wide = platform::Wide(line);
    std::vector<wchar_t> buffer(wide.begin(), wide.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                               nullptr, nullptr, &startup, &info));
    const platform::NullKernelHandle process(info.hProcess);
    const platform::NullKernelHandle thread(info.hThread);
    platform::CProcessJob job;
    ASSERT_TRUE(job.Adopt(process.get()));
    EXPECT_TRUE(job.HasActiveProcesses());
    ResumeThread(thread.get());

    // Relying on the notice alone, this would wait for ever.
    platform::WaitForEmptyJobDispatching(NoticeDroppingJob(job), 50);
    EXPECT_FALSE(job.HasActiveProcesses());
    EXPECT_EQ(WaitForSingleObject(process.get(), 0), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 4u);
    EXPECT_TRUE(testsupport::Exists(record));
}

}  // namespace
#endif
