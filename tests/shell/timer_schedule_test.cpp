// Timers on a clock without an event loop: ticks in time order, ties in the order the timers were
// added, late ticks coalesced, timers started and stopped by ticks, and the wait up to the end.
#include "shell/timer_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvane {
namespace {

constexpr JapanTime kNine{2026, 6, 6, 9, 0, 0};

std::string Hms(const JapanTime& t) { return FormatTimeOfDay(t); }

struct Harness {
  FixedClock clock{kNine};
  TimerSchedule schedule{clock};
  std::vector<std::string> ticks;
  // Waiting moves the fixed clock on to the time waited for.
  TimerSchedule::Waiter wait = [this](const JapanTime& t) { clock.Set(t); };

  int AddLogging(const std::string& name, int seconds, int work_seconds = 0) {
    return schedule.Add(seconds, [this, name, work_seconds] {
      ticks.push_back(name + "@" + Hms(clock.Now()));
      if (work_seconds > 0)
        clock.Set(JapanTimeFromUnixSeconds(ToUnixSeconds(clock.Now()) + work_seconds));
    });
  }
};

TEST(TimerScheduleTest, TicksInTimeOrderWithTiesInTheOrderAdded) {
  Harness h;
  const int a = h.AddLogging("a", 40);
  const int b = h.AddLogging("b", 120);
  h.schedule.Start(a);
  h.schedule.Start(b);
  h.schedule.RunUntil({2026, 6, 6, 9, 4, 0}, h.wait);
  EXPECT_EQ(h.ticks, (std::vector<std::string>{"a@09:00:40", "a@09:01:20", "a@09:02:00",
                                               "b@09:02:00", "a@09:02:40", "a@09:03:20",
                                               "a@09:04:00", "b@09:04:00"}));
  EXPECT_EQ(h.clock.Now(), (JapanTime{2026, 6, 6, 9, 4, 0}));
}

TEST(TimerScheduleTest, ALateTickComesOnceAndTheRhythmIsKept) {
  Harness h;
  // Each tick of "slow" works for 100 s: the ticks planned meanwhile are dropped, the next one
  // comes at the next planned time after the work.
  const int slow = h.AddLogging("slow", 40, 100);
  h.schedule.Start(slow);
  h.schedule.RunUntil({2026, 6, 6, 9, 5, 0}, h.wait);
  EXPECT_EQ(h.ticks, (std::vector<std::string>{"slow@09:00:40", "slow@09:02:40",
                                               "slow@09:04:40"}));
}

TEST(TimerScheduleTest, TicksStartAndStopTimersAndNothingRunsWhenAllAreStopped) {
  Harness h;
  int follower = -1;
  const int leader = h.schedule.Add(60, [&] {
    h.ticks.push_back("leader@" + Hms(h.clock.Now()));
    if (h.schedule.running(follower))
      h.schedule.Stop(follower);
    else
      h.schedule.Start(follower);
  });
  follower = h.AddLogging("follower", 25);
  h.schedule.Start(leader);
  h.schedule.RunUntil({2026, 6, 6, 9, 3, 0}, h.wait);
  EXPECT_EQ(h.ticks, (std::vector<std::string>{"leader@09:01:00", "follower@09:01:25",
                                               "follower@09:01:50", "leader@09:02:00",
                                               "leader@09:03:00"}));

  Harness idle;
  idle.AddLogging("never started", 10);
  idle.schedule.RunUntil({2026, 6, 6, 12, 0, 0}, idle.wait);
  EXPECT_TRUE(idle.ticks.empty());
  EXPECT_EQ(idle.clock.Now(), (JapanTime{2026, 6, 6, 12, 0, 0}));  // waited up to the end
}

}  // namespace
}  // namespace torvane
