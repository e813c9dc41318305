// The developer statistics over 1000 generated days: every day of the day list loaded in turn
// (from the last entry to the first), its statistics lines collected and tokei.txt written, then
// the four ratio files computed from it — what "統計書込" followed by "統計計算", "統計コース別",
// "統計条件別" and "統計頭数別" do.
//
// The 1000 days are those of thousand_days.h.
#include <benchmark/benchmark.h>

#include "thousand_days.h"
#include "analysis/day_list.h"
#include "analysis/day_loader.h"
#include "export/developer_statistics.h"

namespace {

using namespace torvane;
using bench::ThousandDays;
using bench::ThousandGeneratedDays;

void BM_DeveloperStatistics1000Days(benchmark::State& state) {
  const ThousandDays& d = ThousandGeneratedDays();
  auto day = NewDayData();
  Deriver deriver;
  size_t line_count = 0, days_loaded = 0;
  for (auto _ : state) {
    const std::vector<std::string> entries = ListDays(d.data);
    std::vector<std::string> lines;
    days_loaded = 0;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (!StatisticsIncludesDay(*it)) continue;
      const DayLoadResult r = LoadDay(*day, deriver, d.data, *it, LoadSettings{}, "");
      if (r.outcome != LoadOutcome::Loaded) continue;
      ++days_loaded;
      for (std::string& line : DayStatisticsLines(*day, static_cast<int>(r.race_list.size())))
        lines.push_back(std::move(line));
    }
    line_count = lines.size();
    bool ok = WriteStatisticsSource(d.app_dir, lines).ok && WriteWideRatioFile(d.app_dir).ok;
    for (StatisticsGrouping g :
         {StatisticsGrouping::Course, StatisticsGrouping::Condition, StatisticsGrouping::Horses})
      ok = WriteGroupedRatioFile(d.app_dir, g).ok && ok;
    if (!ok || days_loaded != bench::kThousandDays) state.SkipWithError("statistics failed");
  }
  state.counters["days"] = static_cast<double>(days_loaded);
  state.counters["races"] = static_cast<double>(line_count);
}
BENCHMARK(BM_DeveloperStatistics1000Days)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
