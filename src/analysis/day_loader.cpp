#include "analysis/day_loader.h"

#include <optional>

#include "acquire/payoff_import.h"
#include "analysis/day_reader.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "shell/atomic_file.h"

namespace torvane {
namespace {

DayLoadResult Stop(LoadOutcome outcome, std::string message) {
  DayLoadResult r;
  r.outcome = outcome;
  r.message = std::move(message);
  return r;
}

// Creates each missing odds file with two blank lines per RA line.
void CreatePlaceholderOddsFiles(const DayFilePaths& files, size_t ra_line_count,
                                std::string& write_error) {
  for (int k = kO1; k <= kO5; ++k) {
    std::filesystem::path path = files.Odds(k);
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec) continue;
    const std::string blank_line = std::string(static_cast<size_t>(kWidthO[k]), ' ') + "\r\n";
    std::string bytes;
    bytes.reserve(blank_line.size() * ra_line_count * 2);
    for (size_t i = 0; i < ra_line_count * 2; ++i) bytes += blank_line;
    std::string error;
    if (!WriteFileAtomic(path, bytes, &error) && write_error.empty()) write_error = error;
  }
}

std::string ProgressLabel(const RaceSlot& slot) {
  std::string_view key = slot.RaceKey.view();
  std::string label;
  label += FieldAt(key, 1, 4);
  label += "/";
  label += FieldAt(key, 5, 2);
  label += "/";
  label += FieldAt(key, 7, 2);
  label += TrackName2(FieldAt(key, 9, 2));
  label += FieldAt(key, 15, 2);
  label += "R";
  return label;
}

}  // namespace

DayLoadResult LoadDay(DayData& day, Deriver& deriver, const std::filesystem::path& data_dir,
                      std::string_view day_entry, const LoadSettings& settings,
                      std::string_view today_entry, LoadProgress* progress) {
  // 1-3: the day's basis, file names, reset.
  day.Post2005 = ReadInt(FieldAt(day_entry, 1, 4)) >= 2005;
  day.Reset();
  day.LoadedSlotCount = 0;
  std::optional<DayFilePaths> files = DayFiles(data_dir, day_entry);
  std::filesystem::path ra_path =
      files ? files->RA() : data_dir / (Cp932ToUtf8Lossy(day_entry) + std::string(kExtRA));
  day.RaFileName = ra_path.string();
  if (files) day.HrFileName = files->HR().string();

  // 4: the RA file.
  std::optional<std::string> ra_text = files ? ReadFileBytes(files->RA()) : std::nullopt;
  if (!ra_text)
    return Stop(LoadOutcome::RaFileMissing,
                Utf8ToCp932Lossy(day.RaFileName) + std::string(CP932("が見つかりません。")));

  // 5-6: blank buffers; placeholder odds files.
  day.BlankRawBuffers();
  std::vector<std::string_view> ra_lines = SplitLineViews(*ra_text);
  std::string write_error;
  if (ra_lines.size() >= 7) CreatePlaceholderOddsFiles(*files, ra_lines.size(), write_error);

  // 7-8: race records and SE records.
  RaceRecordsRead read = ReadRaceRecords(day, *files, ra_lines, MissingSeFile::StopReading);
  if (read.se_file_missing) {
    day.LoadedSlotCount = 0;
    return Stop(LoadOutcome::SeFileMissing, std::string(CP932("データ作成が未完了のようです。")));
  }
  if (read.slots < kMinimumRaces)
    return Stop(LoadOutcome::TooFewRaces,
                std::string(CP932("本ソフトは当日全レースの出馬表データを揃えてからご利用ください。")));

  // 9-11: payoffs, odds records, final results.
  ImportPayoffs(day, *files, -1, /*reread_records=*/false);
  ReadOddsFiles(day, *files);
  ReadFinalResults(day);

  // 12: transfer; 13-15: derivation with progress.
  TransferSlots(day, settings.times);
  if (progress) progress->Begin(kSlotCount - 1);
  for (int n = 0; n < kSlotCount; ++n) {
    if (!day.Slots[n].RacePresent) continue;
    if (progress) progress->Step(n, ProgressLabel(day.Slots[n]));
    deriver.DeriveSlot(day, n);
  }
  if (progress) progress->End();

  // 16-17: results timer and the race to select.
  day.AutoRdataGetMinutes = settings.auto_rdata_get_minutes;
  DayLoadResult r;
  r.outcome = LoadOutcome::Loaded;
  r.race_list = std::move(read.race_list);
  r.results_timer = day_entry == today_entry;
  r.write_error = std::move(write_error);
  int last = static_cast<int>(r.race_list.size()) - 1;
  r.selected_index = day.LastRaceIndex <= last ? (day.LastRaceIndex < 0 ? 0 : day.LastRaceIndex) : last;
  return r;
}

}  // namespace torvane
