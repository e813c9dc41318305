#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "shell/task_team.h"

namespace torvane {
namespace {

// Several steps of one team, of sizes around the day load's: every task runs exactly once, on
// lane 0 or 1, and each step's writes are all visible when Run returns (the next step reads them).
TEST(TaskTeamTest, EveryTaskOfEveryStepRunsOnceAndItsWritesAreSeenAfterwards) {
  TaskTeam team;
  std::vector<int> values(36, 0), expected(36, 0);
  for (int count : {0, 1, 6, 8, 36, 36}) {
    std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
    std::vector<int> seen(static_cast<size_t>(count), -1);
    team.Run(count, [&](int i, int lane) {
      ASSERT_TRUE(lane == 0 || lane == 1);
      runs[i].fetch_add(1);
      seen[i] = values[i];  // written by an earlier step, possibly on the other thread
      values[i] += count;
    });
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(runs[i].load(), 1) << "step of " << count << ", task " << i;
      EXPECT_EQ(seen[i], expected[i]) << "step of " << count << ", task " << i;
      expected[i] += count;
    }
  }
}

// A task that throws does not stop the others; Run passes the exception on when all are done.
TEST(TaskTeamTest, AThrowingTaskIsPassedOnAfterEveryOtherTaskRan) {
  TaskTeam team;
  std::atomic<int> ran{0};
  EXPECT_THROW(team.Run(20,
                        [&](int i, int) {
                          ran.fetch_add(1);
                          if (i == 3) throw std::runtime_error("task 3");
                        }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 20);
  // The team goes on working after a failed step.
  ran = 0;
  team.Run(5, [&](int, int) { ran.fetch_add(1); });
  EXPECT_EQ(ran.load(), 5);
}

// The helper serves one team at a time: a team made while another one has it runs every task on
// its own thread (lane 0), so two lanes never mean two threads per lane.
TEST(TaskTeamTest, ASecondTeamAtTheSameTimeRunsAloneOnLaneZero) {
  TaskTeam first;
  {
    TaskTeam second;
    std::atomic<int> other_lanes{0};
    second.Run(36, [&](int, int lane) { other_lanes.fetch_add(lane != 0 ? 1 : 0); });
    EXPECT_EQ(other_lanes.load(), 0);
  }
  std::atomic<int> ran{0};
  first.Run(36, [&](int, int) { ran.fetch_add(1); });
  EXPECT_EQ(ran.load(), 36);
}

}  // namespace
}  // namespace torvane
