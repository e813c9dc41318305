// The backtest over 1000 generated days (thousand_days.h): every day loaded, every race with both
// snapshots and payoffs selected by the race pipeline, every signal's tickets scored, and the
// figures with their bootstrap intervals — on one worker and on two. The counters give the days
// and races done and the process's peak resident memory (ru_maxrss, which the day generation of
// the first run also counts).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "backtest/backtest.h"
#include "thousand_days.h"

namespace {

using namespace torvane;

void BM_Backtest1000Days(benchmark::State& state) {
  const bench::ThousandDays& d = bench::ThousandGeneratedDays();
  BacktestOptions options;
  options.threads = static_cast<int>(state.range(0));
  size_t days = 0, races = 0;
  for (auto _ : state) {
    const BacktestResult r = RunBacktest(d.data, options);
    days = r.days.size();
    races = r.races.size();
    if (!r.failed_days.empty() || days != bench::kThousandDays)
      state.SkipWithError("backtest failed");
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["days"] = static_cast<double>(days);
  state.counters["races"] = static_cast<double>(races);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Backtest1000Days)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
