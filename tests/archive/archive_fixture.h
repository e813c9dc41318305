// The odds archive tests' fixture: three races of a simulated meeting Saturday with every
// announcement of each, and an archive opened in a fresh application folder on a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "archive/odds_archive.h"
#include "racing/cp932.h"
#include "support/odds_series_day.h"
#include "support/temp_dir.h"

namespace torvane::test {

// The three races of the simulated Saturday with the most announcements, every announcement of
// each.
inline const std::vector<test::OddsFetch>& Fetches() {
  static const std::vector<test::OddsFetch> fetches = [] {
    std::vector<test::OddsFetch> all = test::SimulatedDayFetches(
        std::chrono::sys_days{std::chrono::year{2026} / std::chrono::June / 6}, 20260606,
        /*realistic=*/true);
    std::map<std::string, int> counts;
    for (const test::OddsFetch& fetch : all) ++counts[fetch.race_key];
    std::vector<std::pair<int, std::string>> by_count;
    for (const auto& [race, n] : counts) by_count.push_back({-n, race});
    std::sort(by_count.begin(), by_count.end());
    std::set<std::string> races;
    for (size_t i = 0; i < 3 && i < by_count.size(); ++i) races.insert(by_count[i].second);
    std::vector<test::OddsFetch> some;
    for (test::OddsFetch& fetch : all)
      if (races.contains(fetch.race_key)) some.push_back(std::move(fetch));
    return some;
  }();
  return fetches;
}

inline std::string Utf8(std::string_view cp932) { return Cp932ToUtf8Lossy(cp932); }

class OddsArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
    ASSERT_TRUE(archive_.Open(app_.path(), clock_)) << Utf8(archive_.error());
  }

  // Every fetch as one batch, the clock a second on for each.
  void AppendAll(OddsArchive& archive, std::span<const test::OddsFetch> fetches) {
    for (const test::OddsFetch& fetch : fetches) {
      const ArchiveAppendOutcome outcome = archive.AppendBatch(test::InputsOf({&fetch, 1}));
      ASSERT_TRUE(outcome.ok()) << Utf8(outcome.error);
      ASSERT_EQ(outcome.added, 5);
      Tick();
    }
  }
  void Tick() {
    JapanTime t = clock_.Now();
    clock_.Set(JapanTimeFromUnixSeconds(ToUnixSeconds(t) + 1));
  }
  // The fetches' records of a race and kind, in announcement order.
  static std::vector<std::string> Expected(const std::string& race, int kind) {
    std::vector<std::string> records;
    for (const test::OddsFetch& fetch : Fetches())
      if (fetch.race_key == race) records.push_back(fetch.records[static_cast<size_t>(kind - 1)]);
    return records;
  }
  static std::vector<std::string> Records(const std::vector<ArchiveEntry>& entries) {
    std::vector<std::string> records;
    for (const ArchiveEntry& e : entries) records.push_back(e.record);
    return records;
  }

  test::TempDir app_;
  FixedClock clock_{JapanTime{2026, 6, 6, 9, 0, 0}};
  OddsArchive archive_;
};

}  // namespace torvane::test
