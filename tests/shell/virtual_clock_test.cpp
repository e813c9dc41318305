// Tests of the virtual clock: start time, speed over an injected steady source, standing still,
// and that it never goes backwards.
#include "shell/virtual_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace torvane {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A steady source moved by hand.
struct ManualSteady {
  std::chrono::steady_clock::time_point now{};
  VirtualClock::SteadySource Source() {
    return [this] { return now; };
  }
};

constexpr JapanTime kStart{2024, 6, 1, 9, 40, 0};

TEST(VirtualClockTest, RunsAtItsSpeedFromItsStart) {
  struct Case {
    double speed;
    std::chrono::steady_clock::duration elapsed;
    JapanTime expected;
  };
  const Case cases[] = {
      {1, seconds(0), kStart},
      {1, milliseconds(999), kStart},  // whole seconds only, truncated
      {1, seconds(1), {2024, 6, 1, 9, 40, 1}},
      {60, seconds(10), {2024, 6, 1, 9, 50, 0}},
      {0.5, seconds(3), {2024, 6, 1, 9, 40, 1}},
      {3600, seconds(15), {2024, 6, 2, 0, 40, 0}},  // across midnight
      {0, seconds(1000), kStart},
      {-5, seconds(1000), kStart},  // a negative speed stands still
      {std::numeric_limits<double>::quiet_NaN(), seconds(10), kStart},
      {std::numeric_limits<double>::infinity(), seconds(10), kStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " after "
                                    << std::chrono::duration<double>(c.elapsed).count() << " s");
    ManualSteady steady;
    steady.now += seconds(12345);  // the origin is whatever the source shows when made
    VirtualClock clock(kStart, c.speed, steady.Source());
    steady.now += c.elapsed;
    EXPECT_EQ(clock.Now(), c.expected);
  }
}

TEST(VirtualClockTest, NeverGoesBackwardsWhenTheSourceDoes) {
  ManualSteady steady;
  VirtualClock clock(kStart, 60, steady.Source());
  steady.now += seconds(60);
  EXPECT_EQ(clock.Now(), (JapanTime{2024, 6, 1, 10, 40, 0}));
  steady.now -= seconds(30);  // a faulty source steps back
  EXPECT_EQ(clock.Now(), (JapanTime{2024, 6, 1, 10, 40, 0}));
  steady.now -= seconds(100);  // even before the origin
  EXPECT_EQ(clock.Now(), (JapanTime{2024, 6, 1, 10, 40, 0}));
  steady.now += seconds(131);
  EXPECT_EQ(clock.Now(), (JapanTime{2024, 6, 1, 10, 41, 0}));
}

TEST(VirtualClockTest, RealSteadySourceStartsAtTheStartAndMovesForward) {
  VirtualClock clock(kStart, 1);
  const std::int64_t first = ToUnixSeconds(clock.Now());
  EXPECT_GE(first, ToUnixSeconds(kStart));
  EXPECT_LE(first, ToUnixSeconds(kStart) + 5);
  for (int i = 0; i < 1000; ++i) ASSERT_GE(ToUnixSeconds(clock.Now()), first);
}

TEST(VirtualClockTest, SkipToMovesOnAtOnceNeverBackAndRunsOnFromThere) {
  ManualSteady steady;
  VirtualClock clock(kStart, 2, steady.Source());
  steady.now += seconds(5);  // 10 virtual seconds
  clock.SkipTo({2024, 6, 1, 9, 39, 0});  // behind the clock: ignored
  EXPECT_EQ(clock.Now(), (JapanTime{2024, 6, 1, 9, 40, 10}));
  clock.SkipTo({2024, 6, 1, 15, 5, 0});
  EXPECT_EQ(clock.Now(), (JapanTime{2024, 6, 1, 15, 5, 0}));
  steady.now += seconds(3);
  EXPECT_EQ(clock.Now(), (JapanTime{2024, 6, 1, 15, 5, 6}));
  EXPECT_EQ(clock.start(), kStart);  // the configured start is unchanged
}

}  // namespace
}  // namespace torvane
