// The import of the companion viewer's odds time series into the day's odds files, on a small
// generated day whose companion files and odds files come from the input.
//
// Input chunks (fuzz_support.h): chunk 5 * i + (k - 1) for i < 9 is the companion file of race
// slot i and odds kind k; chunks 45..49 are the day's odds files O1..O5 before the import (empty
// when absent). Properties checked: the record chosen for a snapshot is a whole line of the
// companion file of its kind (at least the kind's width); after the import every day odds file
// line is either as it was, or a line of the race's companion file of that kind cut to the
// width, or (where the file had to grow) blanks of the width; the counters never exceed the
// races.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "auxiliary/companion_odds_import.h"
#include "fuzz/fuzz_day.h"
#include "fuzz/fuzz_support.h"
#include "racing/bytes.h"
#include "racing/day_files.h"
#include "racing/records.h"
#include "shell/atomic_file.h"

namespace {

using namespace torvane;

constexpr size_t kCompanionChunks = 5 * fuzz::kFuzzDayRaces;
constexpr size_t kChunks = kCompanionChunks + 5;

struct Fixture {
  fuzz::ScratchFolder folder{"companion"};
  std::filesystem::path app_dir = folder.path() / "app";
  std::filesystem::path data_dir = app_dir / "Data";
  std::filesystem::path companion_dir = folder.path() / "companion";
  std::unique_ptr<DayData> day = fuzz::LoadFuzzDay(data_dir);
  DayFilePaths files = *DayFiles(data_dir, fuzz::FuzzDayEntry());

  // Leaves the loaded day's RA and SE files; removes the rest.
  void Clear() const {
    std::error_code ec;
    std::filesystem::remove_all(companion_dir, ec);
    for (int k = 1; k <= 5; ++k) std::filesystem::remove(files.Odds(k), ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Fixture fx;
  fx.Clear();
  std::vector<std::string> parts(kChunks);
  std::vector<bool> given(kChunks, false);
  for (const fuzz::Chunk& c : fuzz::SplitChunks(data, size, kChunks)) {
    parts[c.file] = std::string(c.bytes);
    given[c.file] = true;
  }
  const DayData& day = *fx.day;
  for (int slot = 0; slot < fuzz::kFuzzDayRaces; ++slot) {
    for (int k = 1; k <= 5; ++k) {
      const size_t chunk = static_cast<size_t>(5 * slot + k - 1);
      if (!given[chunk]) continue;
      std::optional<std::filesystem::path> path = CompanionFile(fx.companion_dir, day, slot, k);
      FUZZ_CHECK(path.has_value(), "a generated race has no companion file name");
      std::filesystem::create_directories(path->parent_path());
      fuzz::WriteScratchFile(*path, parts[chunk]);

      // The choice itself, for both snapshots.
      const std::vector<std::string> lines = SplitLines(parts[chunk]);
      const std::string_view post = FieldAt(day.RawRA[slot], ra::kPostTime, ra::kPostTimeLen);
      for (int s = 1; s <= 2; ++s) {
        const RaceSlot& race = day.Slots[slot];
        std::optional<size_t> chosen = ChooseCompanionRecord(
            lines, k, s, s == 1 ? race.GetTime1.view() : race.GetTime2.view(), post);
        if (!chosen) continue;
        FUZZ_CHECK(*chosen < lines.size(), "chosen line outside the file");
        const std::string& line = lines[*chosen];
        FUZZ_CHECK(line.size() >= static_cast<size_t>(kWidthO[k]) &&
                       line.compare(0, 2, "O" + std::to_string(k)) == 0,
                   line);
      }
    }
  }
  std::vector<std::vector<std::string>> before(6);
  for (int k = 1; k <= 5; ++k) {
    fuzz::WriteScratchFile(fx.files.Odds(k), parts[kCompanionChunks + static_cast<size_t>(k - 1)]);
    before[static_cast<size_t>(k)] = SplitLines(parts[kCompanionChunks + static_cast<size_t>(k - 1)]);
  }

  CompanionImportRequest request;
  request.day = &day;
  request.day_entry = fuzz::FuzzDayEntry();
  request.app_dir = fx.app_dir;
  request.data_dir = fx.data_dir;
  request.folder_setting = fx.companion_dir.string();
  CompanionImportOutcome outcome = ImportCompanionOdds(request);
  FUZZ_CHECK(outcome.status == CompanionImportStatus::Imported, outcome.message);
  FUZZ_CHECK(outcome.file_errors.empty(), outcome.file_errors.front());

  for (int k = 1; k <= 5; ++k) {
    for (int s = 1; s <= 2; ++s)
      FUZZ_CHECK(outcome.counts[static_cast<size_t>(k)][static_cast<size_t>(s)] <= fuzz::kFuzzDayRaces,
                 outcome.message);
    std::optional<std::vector<std::string>> after = ReadLines(fx.files.Odds(k));
    FUZZ_CHECK(after.has_value(), "day odds file gone");
    const std::vector<std::string>& old = before[static_cast<size_t>(k)];
    const size_t width = static_cast<size_t>(kWidthO[k]);
    for (size_t n = 0; n < after->size(); ++n) {
      const std::string& line = (*after)[n];
      if (n < old.size() && line == old[n]) continue;
      if (n >= old.size() && line == std::string(width, ' ')) continue;  // the file grown
      const size_t slot = n / 2;
      const size_t chunk = 5 * slot + static_cast<size_t>(k - 1);
      FUZZ_CHECK(slot < static_cast<size_t>(fuzz::kFuzzDayRaces) && given[chunk], line);
      bool from_companion = false;
      for (const std::string& c : SplitLines(parts[chunk]))
        from_companion |= c.size() >= width && c.compare(0, width, line) == 0 && line.size() == width;
      FUZZ_CHECK(from_companion, line);
    }
  }
  return 0;
}
