// The reservation's waiting thread: the target of a time of day, firing, cancelling.
#include "collect/model/ReserveTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(ReserveTimer, TargetIsTodayUnlessPassed)
{
    struct Case {
        CDateTime now;
        const char* target;
    };
    const Case cases[] = {
        {CDateTime(2024, 12, 13, 16, 59, 0), "2024/12/13 17:00:00"},
        {CDateTime(2024, 12, 13, 17, 0, 0), "2024/12/13 17:00:00"},
        {CDateTime(2024, 12, 13, 17, 0, 30), "2024/12/14 17:00:00"},
        {CDateTime(2024, 12, 31, 23, 0, 0), "2025/01/01 17:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CReserveTimer::NextTarget(c.now, 17, 0).Format("%Y/%m/%d %H:%M:%S"), c.target)
            << c.now.Format("%Y/%m/%d %H:%M:%S");
}

TEST(ReserveTimer, FiresOnceAtTheTargetAndNotAfterCancel)
{
    using namespace std::chrono;
    std::atomic<int> fired{0};
    CReserveTimer timer;
    // The next whole second plus one: the target has whole seconds only.
    const CDateTime target = CDateTime::Now() + 2.0 / 86400;
    const auto start = steady_clock::now();
    timer.Start(CDateTime(target.GetYear(), target.GetMonth(), target.GetDay(), target.GetHour(), target.GetMinute(),
                          target.GetSecond()),
                [&] { ++fired; });
    EXPECT_TRUE(timer.IsWaiting());
    while (fired == 0 && steady_clock::now() - start < minutes(3)) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.IsWaiting());
    timer.Cancel();   // joins the ended thread

    timer.Start(CDateTime::Now() + 1.0, [&] { ++fired; });
    const auto cancelAt = steady_clock::now();
    timer.Cancel();
    EXPECT_LT(steady_clock::now() - cancelAt, minutes(2));   // not the day it waits for
    EXPECT_FALSE(timer.IsWaiting());
    EXPECT_EQ(fired, 1);
}
