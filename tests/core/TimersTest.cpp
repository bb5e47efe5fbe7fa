/*
 * Drives the countdown clock and the repeating interval on a context's virtual time and checks
 * when and how often their callbacks run. Run() starts a clock, records each tick and the end with
 * their times, and advances the context. The remaining tests stop a timer from inside its own
 * callback. They also show a difference in lifetime: a finished clock disappears, while a stopped
 * interval stays and can be started again.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/Interval.h"
#include "platform/engine/Context.h"

using Norrin::Timers::Clock;
using Norrin::Timers::Interval;

namespace {

using Pair = std::pair<int, int>;

// An endTime of -1 means that the end callback has not run.
struct Recorded {
    std::vector<Pair> ticks;
    std::vector<Pair> ends;
    std::vector<double> tickTimes;
    double endTime = -1;
};

class TimersTest : public ::testing::Test {
protected:
    bs::Context ctx{bs::ContextOptions{"timers", "", 1}};
    // The callbacks write into the local r, so the context must not be advanced after Run()
    // returns while the clock is still going.
    Recorded Run(int minutes, int seconds, double runFor) {
        Recorded r;
        Clock::StartTick(
            ctx, minutes, seconds,
            [&](int m, int s) {
                r.ticks.emplace_back(m, s);
                r.tickTimes.push_back(ctx.time().Now());
            },
            [&](int m, int s) {
                r.ends.emplace_back(m, s);
                r.endTime = ctx.time().Now();
            });
        ctx.RunFor(runFor);
        return r;
    }
};

TEST_F(TimersTest, ClockSequencesMatchTheTable) {
    struct Case {
        int minutes, seconds;
        size_t ticks;
        Pair first, last;
        double endsAfter;
    };
    // One tick falls on each second, the first after 1 s and showing the full time, and the end
    // comes a second after the last. So 1:00 ticks 60 times, from 1:00 to 0:01, and ends after 61
    // s; 0:00 never ticks and ends after 1 s.
    const Case cases[] = {
        {0, 10, 10, {0, 10}, {0, 1}, 11},
        {0, 3, 3, {0, 3}, {0, 1}, 4},
        {1, 0, 60, {1, 0}, {0, 1}, 61},
        {2, 59, 179, {2, 59}, {0, 1}, 180},
        {0, 0, 0, {0, 0}, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        // The cases share one context whose time keeps running, so times are compared relative to
        // this start.
        double start = ctx.time().Now();
        Recorded r = Run(c.minutes, c.seconds, c.endsAfter + 2);
        SCOPED_TRACE(std::to_string(c.minutes) + ":" + std::to_string(c.seconds));
        ASSERT_EQ(r.ticks.size(), c.ticks);
        if (c.ticks) {
            EXPECT_EQ(r.ticks.front(), c.first);
            EXPECT_EQ(r.ticks.back(), c.last);
            EXPECT_NEAR(r.tickTimes.front() - start, 1.0, 0.05);
        }
        // Zero is reported once, through the end callback, and never as a tick.
        ASSERT_EQ(r.ends, (std::vector<Pair>{{0, 0}}));
        EXPECT_NEAR(r.endTime - start, c.endsAfter, 0.05);
        for (const Pair& p : r.ticks) EXPECT_NE(p, Pair(0, 0));
    }
}

TEST_F(TimersTest, OneMinuteGoesToFiftyNineNeverFiftyEight) {
    // Ticks fall at 1, 2 and 3 s, so 3.5 s covers the three that are checked.
    Recorded r = Run(1, 0, 3.5);
    ASSERT_GE(r.ticks.size(), 3u);
    EXPECT_EQ(r.ticks[0], Pair(1, 0));
    EXPECT_EQ(r.ticks[1], Pair(0, 59));
    EXPECT_EQ(r.ticks[2], Pair(0, 58));
}

TEST_F(TimersTest, AClockStoppedFromItsOwnCallbacksEndsCleanly) {
    int ticks = 0, ends = 0;
    bs::Ref<Clock> clock;
    // The handle is captured by reference because it is assigned only when StartTick returns,
    // before the first callback runs.
    clock = Clock::StartTick(
        ctx, 0, 2, [&](int, int) { ++ticks; },
        [&](int, int) {
            ++ends;
            clock->StopTick();  // a second stop from inside the end callback
        });
    ctx.RunFor(6);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(clock.Missing());
    EXPECT_TRUE(ctx.Objects().empty());  // the clock and its interval leave no object behind

    int stoppedTicks = 0;
    bs::Ref<Clock> early;
    early = Clock::StartTick(
        ctx, 0, 5, [&](int, int) {
            ++stoppedTicks;
            early->StopTick();
        },
        [&](int, int) { FAIL() << "a stopped clock never ends"; });
    // Left alone, the clock would have ended after 6 s, so 8 s is long enough to catch an end
    // callback that should not come.
    ctx.RunFor(8);
    EXPECT_EQ(stoppedTicks, 1);
}

TEST_F(TimersTest, IntervalStoppedInsideItsActionRunsNoMore) {
    int runs = 0;
    bs::Ref<Interval> interval;
    interval = Interval::Start(ctx, [&] {
        if (++runs == 5) interval->StopTick();
    }, 0.2f);
    // Runs fall at 0.2, 0.4, 0.6 and 0.8 s; the fifth, at 1.0 s, is still to come.
    ctx.RunFor(0.95);
    EXPECT_EQ(runs, 4);  // about five a second, the first after one period
    ctx.RunFor(5);
    EXPECT_EQ(runs, 5);
    EXPECT_FALSE(interval.Missing());  // idle until the scene goes
    interval->StartTick();
    // Just over one period: a restarted interval waits a full 0.2 s before it runs again.
    ctx.RunFor(0.21);
    EXPECT_EQ(runs, 6);
}

}  // namespace
