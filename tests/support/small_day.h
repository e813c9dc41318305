// A small hand-built meeting day on disk: races 1..n at 中山 (venue 06) on 2006-01-15, each with the
// same number of runners. Tests reshape the lines before writing them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/day_loader.h"
#include "support/temp_dir.h"

namespace torvane::test {

struct SmallDay {
  static constexpr std::string_view kDate = "20060115";
  static const std::string kEntryUtf8;  // "2006年01月15日"

  TempDir dir;
  std::filesystem::path data = dir.path() / "Data";
  std::vector<std::string> ra_lines;
  std::vector<std::string> se_records;
  std::vector<std::string> odds_lines[6];  // by kind 1..5; empty: no file written

  SmallDay(int races, int horses);
  std::string Entry() const;  // CP932
  void Write();
  DayLoadResult Load(DayData& day, std::string_view today = "");
};

}  // namespace torvane::test
