// The analysis of a whole day at another pair of times: a generated 36-race day (the day of
// day_bench.cpp) whose archive holds an announcement of every race and odds kind every 10
// minutes from 08:00 to 16:30 (52 each, 9360 records: the day's two snapshots in turn, each
// stamped with its announcement time), loaded at a pair of times from the archive through the
// derivation (LoadDayAtPair), against the load of the same day from its day files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "analysis/day_list.h"
#include "analysis/odds_pair.h"
#include "day_generator.h"
#include "racing/bytes.h"
#include "racing/day_files.h"
#include "racing/records.h"
#include "shell/atomic_file.h"

namespace {

namespace fs = std::filesystem;
using namespace torvane;

struct PairDay {
  fs::path folder;  // the application folder: Data/ and odds.sqlite
  fs::path data;
  std::string entry;
  FixedClock clock{JapanTime{2026, 6, 6, 18, 0, 0}};
  OddsArchive archive;
  int records = 0;

  PairDay() {
    std::random_device random;
    folder = fs::temp_directory_path() / ("torvane-pair-bench-" + std::to_string(random()));
    data = folder / "Data";
    DayGenOptions o;
    o.seed = 7;
    o.venues = 3;
    o.races_per_venue = 12;
    o.min_runners = 14;
    o.max_runners = 18;
    o.missing_first_rate = 0.0;
    o.missing_second_rate = 0.0;
    o.finished_rate = 1.0;
    std::string error;
    if (!WriteDay(GenerateDay(o), data, &error)) std::abort();
    entry = ListDays(data).at(0);
    if (!archive.Open(folder, clock)) std::abort();
    const std::optional<DayFilePaths> files = DayFiles(data, entry);
    std::vector<std::string> lines[kO5 + 1];
    for (int k = kO1; k <= kO5; ++k)
      lines[k] = ReadLines(files->Odds(k)).value_or(std::vector<std::string>{});
    // One batch per race and announcement time, as a fetch appends them.
    for (size_t slot = 0; 2 * slot + 1 < lines[kO1].size(); ++slot) {
      for (int minute = 8 * 60, step = 0; minute <= 16 * 60 + 30; minute += 10, ++step) {
        std::vector<std::string> stamped;
        for (int k = kO1; k <= kO5; ++k) {
          std::string record = lines[k][2 * slot + static_cast<size_t>(step % 2)];
          const std::string hhmm = Format("%02d%02d", minute / 60, minute % 60);
          record.replace(odds::kAnnounced - 1 + 4, 4, hhmm);
          stamped.push_back(std::move(record));
        }
        std::vector<ArchiveInput> batch;
        for (int k = kO1; k <= kO5; ++k) {
          const std::string& record = stamped[static_cast<size_t>(k - 1)];
          batch.push_back({FieldAt(record, head::kRaceKey, head::kRaceKeyLen), k, record,
                           ArchiveSource::ServiceTimeSeries, 0});
        }
        const ArchiveAppendOutcome outcome = archive.AppendBatch(batch);
        if (!outcome.ok() || outcome.refused != 0) std::abort();
        records += outcome.added;
      }
    }
  }
  ~PairDay() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

PairDay& Day() {
  static PairDay day;
  return day;
}

void BM_PairDayFromFiles(benchmark::State& state) {
  PairDay& d = Day();
  auto day = NewDayData();
  Deriver deriver;
  for (auto _ : state) {
    DayLoadResult r = LoadDay(*day, deriver, d.data, d.entry, LoadSettings{}, "");
    if (r.outcome != LoadOutcome::Loaded || r.race_list.size() != 36) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(day->Analysis[35].SRFNinki[2][1]);
  }
}
BENCHMARK(BM_PairDayFromFiles)->Unit(benchmark::kMicrosecond);

// A new pair at every iteration: the first moment steps through the morning, the second through
// 1 to 30 minutes before post.
void BM_PairDayFromArchive(benchmark::State& state) {
  PairDay& d = Day();
  auto day = NewDayData();
  Deriver deriver;
  int i = 0;
  for (auto _ : state) {
    const OddsPair pair{900 + (i % 6) * 10 + (i % 7), 1 + (i * 7) % 30, std::nullopt};
    ++i;
    PairLoadResult r = LoadDayAtPair(*day, deriver, d.data, d.entry, LoadSettings{}, "",
                                     d.archive, pair);
    if (!r.ok() || r.load.race_list.size() != 36) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(day->Analysis[35].SRFNinki[2][1]);
  }
  state.counters["archived_records"] = d.records;
}
BENCHMARK(BM_PairDayFromArchive)->Unit(benchmark::kMicrosecond);

}  // namespace
