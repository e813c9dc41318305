// Series capture's decisions: which races a poll is due for at a minute, in which order, within
// the minute's budget, and never before the planned snapshots or after the post minute.
#include "acquire/series_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvane {
namespace {

// Minutes since midnight, for example At(12, 0) = 720, the unit SeriesPollsDue works in.
constexpr int At(int hour, int minute) { return hour * 60 + minute; }

// Cases on each side of the boundaries: more than 60 minutes before post gives 10, 31 to 60 gives
// 5, 11 to 30 gives 2, and 10 or less, down to the post minute itself, gives 1.
TEST(SeriesCaptureTest, IntervalShrinksAsPostComesCloser) {
  struct Case {
    int to_post;
    int interval;
  };
  for (const Case& c : std::vector<Case>{
           {300, 10}, {61, 10}, {60, 5}, {31, 5}, {30, 2}, {11, 2}, {10, 1}, {1, 1}, {0, 1}}) {
    EXPECT_EQ(SeriesPollInterval(c.to_post), c.interval) << c.to_post << " minutes before post";
  }
}

TEST(SeriesCaptureTest, RacesDueAtAMinute) {
  struct Case {
    std::string name;
    std::vector<SeriesRace> races;
    int now;
    int budget;
    bool snapshots_due;
    std::vector<int> due;
  };
  // Each race is {id, post minute, last poll minute}. A post of -1 means no post time, and a last
  // poll of -1 means the first snapshot was never taken.
  const int now = At(12, 0);
  // A race is due once now minus its last poll reaches its interval. For a 14:00 post at 12:00 the
  // interval is 10, so a race polled 9 minutes ago waits and one polled 10 minutes ago is due.
  const std::vector<Case> cases{
      {"far from post: every 10 minutes", {{0, At(14, 0), now - 9}, {1, At(14, 0), now - 10}},
       now, 12, false, {1}},
      {"an hour to 30 minutes before: every 5", {{0, At(12, 45), now - 4}, {1, At(12, 45), now - 5}},
       now, 12, false, {1}},
      {"30 to 10 minutes before: every 2", {{0, At(12, 20), now - 1}, {1, At(12, 20), now - 2}},
       now, 12, false, {1}},
      {"the last 10 minutes: every minute", {{0, At(12, 5), now - 1}, {1, At(12, 5), now}},
       now, 12, false, {0}},
      {"the first snapshot not taken: not on sale for series capture",
       {{0, At(12, 5), -1}}, now, 12, false, {}},
      {"the post minute: a last poll for the final announcement", {{0, now, now - 1}},
       now, 12, false, {0}},
      {"post minute passed: no poll",
       {{0, now - 1, now - 30}, {1, now - 3, now - 30}}, now, 12, false, {}},
      {"no post time: no poll", {{0, -1, now - 30}}, now, 12, false, {}},
      {"snapshots first: nothing while one is due",
       {{0, At(12, 5), now - 5}, {1, At(14, 0), now - 60}}, now, 12, true, {}},
      {"budget used up by the snapshots", {{0, At(12, 5), now - 5}}, now, 0, false, {}},
      {"budget short: closest to post first",
       {{0, At(14, 0), now - 60}, {1, At(12, 3), now - 1}, {2, At(12, 40), now - 20},
        {3, At(12, 15), now - 2}},
       now, 2, false, {1, 3}},
      {"same post: longest since the last poll first",
       {{4, At(13, 30), now - 10}, {5, At(13, 30), now - 25}, {6, At(13, 30), now - 12}},
       now, 2, false, {5, 6}},
      {"all of them when the budget allows",
       {{0, At(14, 0), now - 60}, {1, At(12, 3), now - 1}, {2, At(12, 40), now - 20}},
       now, 12, false, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SeriesPollsDue(c.races, c.now, c.budget, c.snapshots_due), c.due) << c.name;
  }
}

// Spending more than the budget in a minute leaves 0 rather than a negative count. A new minute
// starts again from the full 12, whatever the previous minute spent.
TEST(SeriesCaptureTest, TheBudgetIsPerClockMinute) {
  CycleBudget budget(12);
  EXPECT_EQ(budget.Left(600), 12);
  budget.Spend(600, 36);  // a morning batch: the snapshots may go over it
  EXPECT_EQ(budget.Left(600), 0);
  EXPECT_EQ(budget.Left(601), 12);
  budget.Spend(601);
  budget.Spend(601);
  EXPECT_EQ(budget.Left(601), 10);
  budget.Spend(602);
  EXPECT_EQ(budget.Left(602), 11);
}

}  // namespace
}  // namespace torvane
