// A generated full day (36 races, both snapshots of every bet type): reading its files' bytes,
// loading it with the derivation, the derivation alone, and selecting races (the whole pipeline).
//
// The "allocs" counter of BM_DeriveDay counts heap allocations per derived day: it must stay 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "analysis/day_list.h"
#include "analysis/day_loader.h"
#include "day_generator.h"
#include "pipeline/race_pipeline.h"
#include "shell/atomic_file.h"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

// The replacement pair allocates with malloc and frees with free; GCC cannot see that the two
// belong together and warns about every delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;
using namespace torvane;

// A full day generated once into a temporary folder.
struct FullDay {
  fs::path data;
  std::string entry;

  FullDay() {
    data = fs::temp_directory_path() / "torvane-bench-day" / "Data";
    fs::remove_all(data.parent_path());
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
  }
  ~FullDay() {
    std::error_code ec;
    fs::remove_all(data.parent_path(), ec);
  }
};

const FullDay& Day() {
  static FullDay day;
  return day;
}

void BM_ReadDayBytes(benchmark::State& state) {
  const FullDay& d = Day();
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(d.data)) files.push_back(e.path());
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& f : files) bytes += ReadFileBytes(f)->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadDayBytes)->Unit(benchmark::kMicrosecond);

void BM_LoadDay(benchmark::State& state) {
  const FullDay& d = Day();
  auto day = NewDayData();
  Deriver deriver;
  for (auto _ : state) {
    DayLoadResult r = LoadDay(*day, deriver, d.data, d.entry, LoadSettings{}, "");
    if (r.outcome != LoadOutcome::Loaded || r.race_list.size() != 36) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(day->Analysis[35].SRFNinki[2][1]);
  }
}
BENCHMARK(BM_LoadDay)->Unit(benchmark::kMicrosecond);

void BM_DeriveDay(benchmark::State& state) {
  const FullDay& d = Day();
  auto day = NewDayData();
  Deriver deriver;
  LoadDay(*day, deriver, d.data, d.entry, LoadSettings{}, "");
  long long allocations = 0;
  for (auto _ : state) {
    long long before = g_allocations.load();
    for (int n = 0; n < kSlotCount; ++n) deriver.DeriveSlot(*day, n);
    allocations += g_allocations.load() - before;
    benchmark::DoNotOptimize(day->Analysis[35].SRFNinki[2][1]);
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DeriveDay)->Unit(benchmark::kMicrosecond);

// Selecting a race: the whole pipeline over the race model, for one race of 16 or more runners
// and for all 36 races of the day in turn.
struct LoadedDay {
  std::unique_ptr<DayData> day = NewDayData();
  Deriver deriver;
  int races = 0;
  LoadedDay() {
    DayLoadResult r = LoadDay(*day, deriver, Day().data, Day().entry, LoadSettings{}, "");
    races = static_cast<int>(r.race_list.size());
  }
};

void BM_SelectRace(benchmark::State& state) {
  LoadedDay d;
  int slot = 0;
  for (int n = 0; n < d.races; ++n)
    if (d.day->Slots[n].Horses() >= 16) slot = n;
  RaceModel model;
  RacePipeline pipeline(*d.day, model, PipelineSettings{});
  for (auto _ : state) {
    pipeline.SelectRace(slot, d.races);
    benchmark::DoNotOptimize(model.grids.size());
  }
}
BENCHMARK(BM_SelectRace)->Unit(benchmark::kMicrosecond);

void BM_SelectAllRaces(benchmark::State& state) {
  LoadedDay d;
  RaceModel model;
  RacePipeline pipeline(*d.day, model, PipelineSettings{});
  for (auto _ : state) {
    for (int n = 0; n < d.races; ++n) pipeline.SelectRace(n, d.races);
    benchmark::DoNotOptimize(model.grids.size());
  }
}
BENCHMARK(BM_SelectAllRaces)->Unit(benchmark::kMicrosecond);

}  // namespace
