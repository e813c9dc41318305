// The figures of a signal: sums, rates, drawdown, losing run and the bootstrap interval.
#include "backtest/backtest_figures.h"

#include <gtest/gtest.h>

#include <vector>

namespace torvane {
namespace {

RaceOutcome Race(int stake, int returned, int hits = 0) {
  return {stake, returned, static_cast<std::uint16_t>(stake / 100),
          static_cast<std::uint16_t>(hits)};
}

TEST(BacktestFiguresTest, SumsRatesDrawdownAndLosingRun) {
  // Profit after each race: -100, -200, +50 (the peak), -150, -250, -350, -350.
  const std::vector<RaceOutcome> races = {Race(100, 0),  Race(100, 0), Race(100, 350, 1),
                                          Race(200, 0),  Race(100, 0), Race(100, 0),
                                          Race(100, 100)};  // the last one a refund
  const SignalFigures f = FiguresOf(races, false);
  EXPECT_EQ(f.races, 7);
  EXPECT_EQ(f.tickets, 8);
  EXPECT_EQ(f.stake, 800);
  EXPECT_EQ(f.returned, 450);
  EXPECT_EQ(f.hits, 1);
  EXPECT_DOUBLE_EQ(f.hit_rate, 12.5);
  EXPECT_DOUBLE_EQ(f.return_rate, 56.25);
  EXPECT_EQ(f.max_drawdown, 400);      // from +50 down to -350
  EXPECT_EQ(f.longest_losing_run, 3);  // the refund ends the run
  EXPECT_EQ(f.ci_low, 0.0);
  EXPECT_EQ(f.ci_high, 0.0);
}

TEST(BacktestFiguresTest, TheIntervalIsTheSameForTheSameRaces) {
  std::vector<RaceOutcome> races;
  for (int i = 0; i < 500; ++i) races.push_back(Race(100, i % 7 == 0 ? 560 : 0));
  const auto first = BootstrapInterval(races);
  EXPECT_EQ(first, BootstrapInterval(races));
  const SignalFigures f = FiguresOf(races, true);
  EXPECT_EQ(f.ci_low, first.first);
  EXPECT_EQ(f.ci_high, first.second);
  EXPECT_LT(first.first, f.return_rate);
  EXPECT_GT(first.second, f.return_rate);
  // Another seed draws other samples.
  EXPECT_NE(BootstrapInterval(races, kBootstrapResamples, kBootstrapSeed + 1), first);
  // Races that never return give nothing but 0; no race gives {0, 0}.
  EXPECT_EQ(BootstrapInterval(std::vector<RaceOutcome>(20, Race(100, 0))),
            std::make_pair(0.0, 0.0));
  EXPECT_EQ(BootstrapInterval({}), std::make_pair(0.0, 0.0));
}

}  // namespace
}  // namespace torvane
