// The odds archive (odds.sqlite) on a simulated meeting day with the full series of every race
// (every announcement of the market simulator, five records each): appending one race's fetch
// of five kinds, reading the series of one race and kind (the trio odds, the largest records),
// and the database's size against the bytes of the records it holds ("size_ratio").
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "archive/odds_archive.h"
#include "support/odds_series_day.h"

namespace {

namespace fs = std::filesystem;
using namespace torvane;
using namespace std::chrono;

// The simulated Saturday at the sparse cadence (realistic false) or the realistic one.
const std::vector<test::OddsFetch>& DayFetches(bool realistic = false) {
  static const std::vector<test::OddsFetch> sparse =
      test::SimulatedDayFetches(sys_days{year{2026} / June / 6}, 20260606);
  static const std::vector<test::OddsFetch> dense =
      test::SimulatedDayFetches(sys_days{year{2026} / June / 6}, 20260606, true);
  return realistic ? dense : sparse;
}

// A fresh folder for a database, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("torvane-archive-bench-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ec;
    if (getenv("KEEPDB")) { fprintf(stderr, "kept %s\n", path_.c_str()); return; }
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const FixedClock& Clock() {
  static const FixedClock clock{JapanTime{2026, 6, 6, 12, 0, 0}};
  return clock;
}

// Every fetch of the day appended, one batch each.
void AppendDay(OddsArchive& archive, bool realistic = false) {
  for (const test::OddsFetch& fetch : DayFetches(realistic)) {
    const std::vector<ArchiveInput> batch = test::InputsOf({&fetch, 1});
    if (!archive.AppendBatch(batch).ok()) throw std::runtime_error("append failed");
  }
}

void BM_ArchiveAppendRaceFetch(benchmark::State& state) {
  const std::vector<test::OddsFetch>& fetches = DayFetches();
  std::unique_ptr<BenchFolder> folder;
  std::unique_ptr<OddsArchive> archive;
  size_t next = fetches.size();
  for (auto _ : state) {
    if (next == fetches.size()) {  // the day is in: a fresh database for the next round
      state.PauseTiming();
      archive.reset();
      folder = std::make_unique<BenchFolder>();
      archive = std::make_unique<OddsArchive>();
      archive->Open(folder->path(), Clock());
      next = 0;
      state.ResumeTiming();
    }
    const std::vector<ArchiveInput> batch = test::InputsOf({&fetches[next++], 1});
    const ArchiveAppendOutcome outcome = archive->AppendBatch(batch);
    if (outcome.added != 5) state.SkipWithError("the fetch was not stored");
  }
}
BENCHMARK(BM_ArchiveAppendRaceFetch)->Unit(benchmark::kMicrosecond);

void BM_ArchiveSeriesOfRace(benchmark::State& state) {
  static BenchFolder folder;
  static const bool filled = [] {
    OddsArchive archive;
    archive.Open(folder.path(), Clock());
    AppendDay(archive);
    return true;
  }();
  (void)filled;
  // The race with the most announcements.
  std::map<std::string, int> counts;
  for (const test::OddsFetch& fetch : DayFetches()) ++counts[fetch.race_key];
  const std::string race =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  OddsArchive archive;
  archive.Open(folder.path(), Clock(), ArchiveAccess::Read);
  size_t records = 0;
  for (auto _ : state) {
    const ArchiveRead<std::vector<ArchiveEntry>> series = archive.Series(race, 5);
    records = series.value.size();
    benchmark::DoNotOptimize(series.value.data());
  }
  state.counters["announcements"] = static_cast<double>(records);
}
BENCHMARK(BM_ArchiveSeriesOfRace)->Unit(benchmark::kMicrosecond);

// Arg 0: the sparse cadence; 1: the realistic one.
void BM_ArchiveDaySize(benchmark::State& state) {
  const bool realistic = state.range(0) != 0;
  const double raw = static_cast<double>(test::RecordBytes(DayFetches(realistic)));
  double open_bytes = 0, closed_bytes = 0;
  for (auto _ : state) {
    BenchFolder folder;
    {
      OddsArchive archive;
      archive.Open(folder.path(), Clock());
      AppendDay(archive, realistic);
      open_bytes = static_cast<double>(archive.Stats().value.disk_bytes);
    }
    OddsArchive reopened;
    reopened.Open(folder.path(), Clock(), ArchiveAccess::Read);
    closed_bytes = static_cast<double>(reopened.Stats().value.disk_bytes);
  }
  state.counters["raw_MB"] = raw / 1e6;
  state.counters["size_ratio"] = open_bytes / raw;      // while the program runs (with the log)
  state.counters["closed_ratio"] = closed_bytes / raw;  // after it closed the database
}
BENCHMARK(BM_ArchiveDaySize)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);

// The records in force at two moments of every race of the realistic day, five kinds each, as
// the analysis at a pair of times reads them: 10:00, and ten minutes before each race's last
// announcement (its post), from a connection that has read nothing yet.
void BM_ArchiveDaySnapshots(benchmark::State& state) {
  static BenchFolder folder;
  static const bool filled = [] {
    OddsArchive archive;
    archive.Open(folder.path(), Clock());
    AppendDay(archive, true);
    return true;
  }();
  (void)filled;
  std::map<std::string, std::int64_t> post;
  for (const test::OddsFetch& fetch : DayFetches(true))
    post[fetch.race_key] = *AnnouncedAt(fetch.records[0], fetch.race_key);
  size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    OddsArchive archive;
    archive.Open(folder.path(), Clock(), ArchiveAccess::Read);
    state.ResumeTiming();
    found = 0;
    for (const auto& [race, last] : post) {
      const std::int64_t day = last / 10000 * 10000;
      const std::int64_t minutes = last % 100 + last / 100 % 100 * 60 - 10;
      for (std::int64_t at : {day + 1000, day + minutes / 60 * 100 + minutes % 60})
        for (int kind = 1; kind <= 5; ++kind)
          found += archive.AtOrBefore(race, kind, at).value.has_value() ? 1 : 0;
    }
  }
  state.counters["records"] = static_cast<double>(found);
}
BENCHMARK(BM_ArchiveDaySnapshots)->Unit(benchmark::kMillisecond);

}  // namespace
