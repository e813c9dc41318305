/*
 * Builds the small generated day the fuzz targets share. FuzzDayOptions fixes the generator
 * settings, FuzzDayFiles turns GenerateDay's output into name and byte pairs, and LoadFuzzDay
 * writes those files into a folder and loads them with a fresh Deriver and default settings,
 * stopping the run when the load does not report Loaded.
 */
#include "fuzz/fuzz_day.h"

#include "fuzz/fuzz_support.h"
#include "racing/cp932.h"

namespace torvane::fuzz {

DayGenOptions FuzzDayOptions() {
  DayGenOptions options;
  options.seed = 7;
  options.year = 2026;
  options.month = 6;
  options.day = 6;
  options.venues = 1;
  options.track_codes = {"05"};
  options.races_per_venue = kFuzzDayRaces;
  options.min_runners = 4;
  options.max_runners = 6;
  options.finished_rate = 0.5;
  return options;
}

std::vector<FuzzDayFile> FuzzDayFiles() {
  const DayGenOptions options = FuzzDayOptions();
  std::vector<FuzzDayFile> out;
  for (GeneratedFile& f : GenerateDay(options)) out.push_back({f.name_utf8, std::move(f.bytes)});
  return out;
}

// This CP932 entry must match the name of the day the options above generate, or LoadDay finds no
// files.
std::string FuzzDayEntry() { return Utf8ToCp932Lossy("2026年06月06日"); }

std::unique_ptr<DayData> LoadFuzzDay(const std::filesystem::path& data_dir) {
  std::filesystem::create_directories(data_dir);
  for (const FuzzDayFile& f : FuzzDayFiles()) WriteScratchFile(data_dir / f.name_utf8, f.bytes);
  std::unique_ptr<DayData> day = NewDayData();
  Deriver deriver;
  DayLoadResult r = LoadDay(*day, deriver, data_dir, FuzzDayEntry(), LoadSettings{}, "");
  // The load message is CP932, so it is converted lossily to keep the stderr report readable.
  FUZZ_CHECK(r.outcome == LoadOutcome::Loaded, Cp932ToUtf8Lossy(r.message));
  return day;
}

}  // namespace torvane::fuzz
