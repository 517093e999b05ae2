// Path shortening, file time conversion and the message pump step.
#include <gtest/gtest.h>

#include <ctime>

#include "cleanup/CleanupUtilities.h"
#include "common/TestSupport.h"
#include "platform/FileSystem.h"

TEST(ShortenPathTest, ExamplesOfTheAlgorithm) {
    const std::string tools = "D:\\Program Files\\Tools\\Data\\Images\\logo.png";
    struct Case {
        std::string path;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {tools, 43, tools},                                      // fits exactly
        {tools, 36, "D:\\Program Files\\Tools\\...\\logo.png"},  // two folders dropped
        {tools, 30, "D:\\Program Files\\...\\logo.png"},
        {tools, 20, "D:\\...\\logo.png"},  // no folder fits
        {"\\\\server\\share\\dir1\\dir2\\file.txt", 28, "\\\\server\\share\\...\\file.txt"},
        {"\\\\serveronlyandnothingelse", 10, "\\\\serveronlyandnothingelse"},  // no share part
        {"D:\\work\\report.txt", 12, "D:\\...\\report.txt"},  // name too long: over limit
        {"D:\\plainname.txt", 5, "D:\\plainname.txt"},        // no folder to drop
        {"D:", 0, "D:"},                                      // shorter than a root
    };
    // Streaming the path and limit names the failing case among the table's rows.
    for (const Case& c : cases)
        EXPECT_EQ(ShortenPath(c.path, c.limit), c.expected) << c.path << " limit " << c.limit;
}

namespace {

// Seconds since 1970 for a local calendar time, as the runtime converts it.
std::int64_t LocalTimeValue(int year, int month, int day, int hour, int minute) {
    // Value-initialised, so seconds and the unset fields are zero; tm_isdst -1 lets the runtime
    // decide daylight saving as it would for any local time.
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_isdst = -1;
    return platform::MakeLocalTime(fields);
}

// Local calendar time to seconds to file time, so the tests state their inputs as local wall-clock
// times.
platform::FileTime LocalFileTime(int year, int month, int day, int hour, int minute) {
    return platform::FileTimeFromUnix(LocalTimeValue(year, month, day, hour, minute));
}

}  // namespace

TEST(FileTimeToTimeValueTest, OrdinaryTimeRoundTrips) {
    std::int64_t value = 0;
    // 1000000000 seconds is well inside the range the conversion keeps, so it must come back
    // unchanged.
    FileTimeToTimeValue(platform::FileTimeFromUnix(1000000000), value);
    EXPECT_EQ(value, 1000000000);
}

TEST(FileTimeToTimeValueTest, YearsAfter2037BecomeTheSameLocalTimeIn2037) {
    std::int64_t value = 0;
    // The expected value goes through the same runtime conversion, so the test holds in any time
    // zone.
    FileTimeToTimeValue(LocalFileTime(2040, 3, 10, 14, 25), value);
    EXPECT_EQ(value, LocalTimeValue(2037, 3, 10, 14, 25));
}

TEST(FileTimeToTimeValueTest, DatesBefore1970GiveTheTimeOfTheCall) {
    // -5 * 365 * 86400 is -157680000 seconds, early 1965.
    platform::FileTime in1965 = platform::FileTimeFromUnix(-5LL * 365 * 86400);
    // Clock readings on both sides of the call bound the value the conversion must produce.
    std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    // Preset to 12345, far below before, so a value left untouched fails the first check.
    std::int64_t value = 12345;
    FileTimeToTimeValue(in1965, value);
    std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_GE(value, before);
    EXPECT_LE(value, after);
}

namespace {

// Wants idle work for its first few idle steps and counts them.
class IdleCountingApplication : public testsupport::TestApplication {
public:
    bool OnIdle(long idleCount) override {
        idleCounts.push_back(idleCount);
        // Returns true for counts 0 and 1 and false at 2, so exactly three idle steps are
        // recorded.
        return idleCount < 2;
    }
    std::vector<long> idleCounts;
};

}  // namespace

TEST(PumpWaitingMessagesTest, RunsIdleStepsUntilNoMoreIsWanted) {
    IdleCountingApplication application;
    // With nothing queued, the idle steps run until OnIdle returns false at count 2.
    PumpWaitingMessages();
    EXPECT_EQ(application.idleCounts, (std::vector<long>{0, 1, 2}));
}

TEST(PumpWaitingMessagesTest, QuitRequestIsPostedAgainForTheMainLoop) {
    IdleCountingApplication application;
    platform::PostQuitRequest(5);
    // Where no queue holds the posted request, the rest cannot be checked, so the test is skipped
    // instead of failing.
    if (!platform::IsMessageWaiting()) GTEST_SKIP() << "no message queue on this platform";
    PumpWaitingMessages();
    EXPECT_EQ(application.lastQuitCode, 5);
    EXPECT_TRUE(application.idleCounts.empty()) << "idle steps run after a quit request";
    ASSERT_TRUE(platform::IsMessageWaiting());
    // The request put back on the queue is what ends the main loop: PumpMessage takes it and
    // returns false.
    EXPECT_FALSE(application.PumpMessage());
    EXPECT_EQ(application.lastQuitCode, 0);
}
