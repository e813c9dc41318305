// A small generated meeting day the fuzz targets share: nine races at one venue with four to six
// runners, its files written to a folder and loaded.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/day_loader.h"
#include "day_generator.h"
#include "racing/day_data.h"

namespace torvane::fuzz {

inline constexpr int kFuzzDayRaces = 9;

// The generated files of the day (names UTF-8, CP932 contents).
struct FuzzDayFile {
  std::string name_utf8;
  std::string bytes;
};
// The generator options of that day (the day pipeline's plain seed is the same day).
DayGenOptions FuzzDayOptions();
std::vector<FuzzDayFile> FuzzDayFiles();

// The day's entry "2026年06月06日" (CP932) and its date as yyyymmdd.
std::string FuzzDayEntry();
inline constexpr int kFuzzDayDate = 20260606;

// Writes the day's files into data_dir and loads them; aborts when the load fails.
std::unique_ptr<DayData> LoadFuzzDay(const std::filesystem::path& data_dir);

}  // namespace torvane::fuzz
