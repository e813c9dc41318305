// The developer statistics over 1000 generated days: every day of the day list loaded in turn
// (from the last entry to the first), its statistics lines collected and tokei.txt written, then
// the four ratio files computed from it — what "統計書込" followed by "統計計算", "統計コース別",
// "統計条件別" and "統計頭数別" do.
//
// The 1000 days are generated once into /tmp/torvane-bench-1000-days (kept between runs; a
// "complete" marker tells a finished set from an interrupted one).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "day_generator.h"
#include "analysis/day_list.h"
#include "analysis/day_loader.h"
#include "export/developer_statistics.h"

namespace {

namespace fs = std::filesystem;
using namespace torvane;

constexpr int kDays = 1000;

struct ThousandDays {
  fs::path app_dir = fs::temp_directory_path() / "torvane-bench-1000-days";
  fs::path data = app_dir / "Data";

  ThousandDays() {
    const fs::path marker = app_dir / "complete";
    if (fs::exists(marker)) return;
    fs::remove_all(app_dir);
    fs::create_directories(data);
    // Saturdays and Sundays from 2010 on, with the usual mix of fields, snapshots and results.
    int year = 2010, month = 1, day = 2;
    auto days_in = [](int y, int m) {
      static const int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
      return m == 2 && leap ? 29 : kDaysIn[m - 1];
    };
    auto advance = [&](int by) {
      day += by;
      while (day > days_in(year, month)) {
        day -= days_in(year, month);
        if (++month > 12) month = 1, ++year;
      }
    };
    for (int i = 0; i < kDays; ++i) {
      DayGenOptions o;
      o.seed = 1000 + static_cast<uint64_t>(i);
      o.year = year, o.month = month, o.day = day;
      o.venues = 2 + i % 2;
      o.finished_rate = 1.0;
      std::string error;
      if (!WriteDay(GenerateDay(o), data, &error)) std::abort();
      advance(i % 2 == 0 ? 1 : 6);
    }
    std::ofstream(marker) << "ok\n";
  }
};

const ThousandDays& Days() {
  static ThousandDays days;
  return days;
}

void BM_DeveloperStatistics1000Days(benchmark::State& state) {
  const ThousandDays& d = Days();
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
    if (!ok || days_loaded != kDays) state.SkipWithError("statistics failed");
  }
  state.counters["days"] = static_cast<double>(days_loaded);
  state.counters["races"] = static_cast<double>(line_count);
}
BENCHMARK(BM_DeveloperStatistics1000Days)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
