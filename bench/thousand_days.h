// 1000 generated meeting days for the benchmarks that go over many days (the developer
// statistics, the backtest): Saturdays and Sundays from 2010 on, two or three venues, every race
// finished, with the generator's usual mix of fields and snapshots. Generated once into
// /tmp/torvane-bench-1000-days and kept between runs; a "complete" marker tells a finished set
// from an interrupted one.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "day_generator.h"

namespace torvane::bench {

inline constexpr int kThousandDays = 1000;

struct ThousandDays {
  std::filesystem::path app_dir =
      std::filesystem::temp_directory_path() / "torvane-bench-1000-days";
  std::filesystem::path data = app_dir / "Data";

  ThousandDays() {
    namespace fs = std::filesystem;
    const fs::path marker = app_dir / "complete";
    if (fs::exists(marker)) return;
    fs::remove_all(app_dir);
    fs::create_directories(data);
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
    for (int i = 0; i < kThousandDays; ++i) {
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

inline const ThousandDays& ThousandGeneratedDays() {
  static ThousandDays days;
  return days;
}

}  // namespace torvane::bench
