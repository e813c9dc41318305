// Importing a simulated year of stored data ("RACE", option 1) through the emulated JV-Link into
// a fresh data folder: records per second ("records/s") and the bytes the run wrote over the
// bytes of the day files it left ("write_ratio").
//
// The year's service (stored files only) is generated once into the system's temporary folder
// and kept there between runs (torvane-bench-year-<seed>).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "acquire/emulated_jv_link.h"
#include "acquire/stored_data_download.h"
#include "service_generator.h"
#include "shell/atomic_file.h"
#include "shell/settings_file.h"

namespace {

namespace fs = std::filesystem;
using namespace torvane;
using namespace std::chrono;

// Also names the cache folder, so each seed keeps its own generated year.
constexpr uint64_t kSeed = 2025;

// Generated at most once per process. A folder without the "complete" marker is removed and
// rebuilt, and the marker is written only after GenerateService succeeds, so an interrupted
// generation is redone on the next run.
const fs::path& YearService() {
  static const fs::path folder = [] {
    const fs::path dir = fs::temp_directory_path() / ("torvane-bench-year-" + std::to_string(kSeed));
    if (!fs::exists(dir / "complete")) {
      fs::remove_all(dir);
      sim::SimOptions options;
      options.from = sys_days{year{2025} / January / 1};
      options.to = sys_days{year{2025} / December / 31};
      options.seed = kSeed;
      options.stored_only = true;
      std::string error;
      if (!sim::GenerateService(options, dir, &error) || !WriteFileAtomic(dir / "complete", ""))
        throw std::runtime_error("cannot generate the year's service: " + error);
    }
    return dir;
  }();
  return folder;
}

// Counts the records JVRead delivers.
class CountingLink final : public JvLink {
 public:
  // Forwards every call to inner, which must outlive this wrapper.
  explicit CountingLink(JvLink& inner) : inner_(inner) {}
  int JVInit(std::string_view sid) override { return inner_.JVInit(sid); }
  int JVSetUIProperties() override { return inner_.JVSetUIProperties(); }
  int JVOpen(std::string_view spec, std::string_view from, int option, int& read_count,
             int& download_count, std::string& last) override {
    return inner_.JVOpen(spec, from, option, read_count, download_count, last);
  }
  int JVStatus() override { return inner_.JVStatus(); }
  int JVRead(std::string& buffer, int& size, std::string& file_name) override {
    const int r = inner_.JVRead(buffer, size, file_name);
    // Only positive results count as records; zero and negative codes do not.
    if (r > 0) ++records;
    return r;
  }
  int JVRTOpen(std::string_view spec, std::string_view key) override {
    return inner_.JVRTOpen(spec, key);
  }
  void JVCancel() override { inner_.JVCancel(); }
  int JVClose() override { return inner_.JVClose(); }
  int JVMVCheck(std::string_view key) override { return inner_.JVMVCheck(key); }
  int JVMVPlay(std::string_view key) override { return inner_.JVMVPlay(key); }
  long long records = 0;

 private:
  JvLink& inner_;
};

// Sums only regular files directly inside dir, without descending into subfolders.
std::uintmax_t FolderBytes(const fs::path& dir) {
  std::uintmax_t total = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

// Each iteration starts from a fresh application folder and a new emulator. Setup and cleanup run
// with timing paused, so only download.Start is measured.
void BM_ImportYear(benchmark::State& state) {
  const fs::path& service = YearService();
  const FixedClock clock(JapanTime{2026, 1, 10, 12, 0, 0});
  long long records = 0;
  double ratio = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path app = fs::temp_directory_path() / "torvane-bench-import-app";
    fs::remove_all(app);
    fs::create_directories(app / "Data");
    EmulatedJvLink emulator(service, clock);
    emulator.JVInit(jv::kSoftwareId);
    CountingLink link(emulator);
    SettingsFile settings(app / "torvane.ini");
    StoredDataDownloadView view;
    StoredDataDownload download(link, settings, clock, app / "Data", view);
    state.ResumeTiming();

    // The starting point lies before the generated year's first day, 2025-01-01.
    const StoredDataDownloadOutcome outcome =
        download.Start(JapanTime{2024, 12, 25, 0, 0, 0}, DownloadOption::Normal);

    state.PauseTiming();
    // On failure, break ends the loop, and the counters keep the values of the last successful
    // iteration, or zero if none succeeded.
    if (outcome.open_result != 0 || !outcome.file_errors.empty()) {
      state.SkipWithError("the import failed");
      break;
    }
    records = link.records;
    // Example: 150 MB written for 100 MB of day files left gives 1.5.
    ratio = static_cast<double>(outcome.bytes_written) /
            static_cast<double>(FolderBytes(app / "Data"));
    fs::remove_all(app);
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(records);
  // kIsRate divides by the measured time, so records per run times the iteration count gives
  // records per second over all runs.
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(records) *
                                                       static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
  state.counters["write_ratio"] = ratio;
}
// Three runs, timed by the wall clock, since the import is mostly file work.
BENCHMARK(BM_ImportYear)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
