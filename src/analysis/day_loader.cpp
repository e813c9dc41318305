#include "analysis/day_loader.h"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "analysis/day_reader.h"
#include "analysis/payoff_import.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "shell/atomic_file.h"
#include "shell/task_team.h"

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
  AtomicWriteBatch batch;  // the placeholders share their folder's sync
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

// The slots and analysis records as the day reset leaves them (a load that stops early).
void ResetUntransferred(DayData& day) {
  day.ResetSlots();
  for (int n = 0; n < kSlotCount; ++n) day.ResetAnalysis(n);
}

// The analysis record of a slot without a race as the day reset leaves it, with the HaraiLoaded
// the payoff import gave it after that reset.
void ResetUnderivedAnalysis(DayData& day, int n) {
  const bool harai_loaded = day.Analysis[n].HaraiLoaded;
  day.ResetAnalysis(n);
  day.Analysis[n].HaraiLoaded = harai_loaded;
}

static_assert(Deriver::kLanes == TaskTeam::kLanes);

// Final results, transfer and derivation of all 36 slots, the larger part of a load, shared by
// the team's two threads, each with a derivation lane of its own. A slot's task reads only that
// slot's records (and the day's Post2005) and writes only that slot's RaceSlot and RaceAnalysis,
// and every value is computed by the same code whichever thread takes the slot, so the result is
// the same as one thread's, bit for bit.
void TransferAndDeriveSlots(TaskTeam& team, DayData& day, Deriver& deriver,
                            const AcquisitionTimes& times) {
  team.Run(kSlotCount, [&](int n, int lane) {
    ReadFinalResult(day, n);
    TransferSlot(day, n, times);
    if (day.Slots[n].RacePresent)
      deriver.DeriveSlot(day, n, lane);
    else
      ResetUnderivedAnalysis(day, n);
  });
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
                      std::string_view today_entry, LoadProgress* progress,
                      const OddsLinesSource& odds_source) {
  // 1-3: the day's basis, file names, reset. Only what is written before the transfer is reset
  // now: the result fields of the slots and HaraiLoaded. The rest of each slot is reset by its
  // transfer, and each analysis record once its slot is known (a derived slot's record is
  // rewritten whole by its derivation); so nothing is written twice, and a load that stops early
  // resets the rest before returning (ResetUntransferred).
  TaskTeam team;  // its helper thread starts while the files below are read
  day.Post2005 = ReadInt(FieldAt(day_entry, 1, 4)) >= 2005;
  day.ResetResultFields();
  for (RaceAnalysis& a : day.Analysis) a.HaraiLoaded = false;
  day.LoadedSlotCount = 0;
  std::optional<DayFilePaths> files = DayFiles(data_dir, day_entry);
  std::filesystem::path ra_path =
      files ? files->RA() : data_dir / (Cp932ToUtf8Lossy(day_entry) + std::string(kExtRA));
  day.RaFileName = Utf8Path(ra_path);
  if (files) day.HrFileName = Utf8Path(files->HR());

  // 4: the RA file.
  std::optional<std::string> ra_text = files ? ReadFileBytes(files->RA()) : std::nullopt;
  if (!ra_text) {
    ResetUntransferred(day);
    return Stop(LoadOutcome::RaFileMissing,
                Utf8ToCp932Lossy(day.RaFileName) + std::string(CP932("が見つかりません。")));
  }

  // 5-6: blank buffers (the odds buffers are written whole when the odds files are read, step 10);
  // placeholder odds files, unless the odds come from elsewhere.
  day.BlankRaceRecords();
  std::vector<std::string_view> ra_lines = SplitLineViews(*ra_text);
  std::string write_error;
  if (ra_lines.size() >= 7 && !odds_source && settings.create_missing_odds_files)
    CreatePlaceholderOddsFiles(*files, ra_lines.size(), write_error);

  // 7-8: race records and SE records, on this thread, while the team's helper reads the odds
  // files (largest first) and splits them into lines for step 10.
  constexpr int kRaceRecords = 0;
  constexpr int kReads[] = {kRaceRecords, kO5, kO4, kO3, kO2, kO1};
  std::optional<std::string> odds_text[kO5 + 1];
  std::vector<std::string_view> odds_lines[kO5 + 1];
  RaceRecordsRead read;
  team.Run(static_cast<int>(std::size(kReads)), [&](int task, int) {
    const int k = kReads[task];
    if (k == kRaceRecords) {
      read = ReadRaceRecords(day, *files, ra_lines, MissingSeFile::StopReading);
    } else if (!odds_source) {
      odds_text[k] = ReadFileBytes(files->Odds(k));
      if (odds_text[k]) odds_lines[k] = SplitLineViews(*odds_text[k]);
    }
  });
  if (read.se_file_missing) {
    day.LoadedSlotCount = 0;
    ResetUntransferred(day);
    day.BlankOddsRecords();
    return Stop(LoadOutcome::SeFileMissing, std::string(CP932("データ作成が未完了のようです。")));
  }
  if (read.slots < kMinimumRaces) {
    ResetUntransferred(day);
    day.BlankOddsRecords();
    return Stop(LoadOutcome::TooFewRaces,
                std::string(CP932("本ソフトは当日全レースの出馬表データを揃えてからご利用ください。")));
  }

  DayOddsLines source_lines;
  if (odds_source) {
    odds_source(day, source_lines, team);
    for (int k = kO1; k <= kO5; ++k)
      odds_lines[k].assign(source_lines[k].begin(), source_lines[k].end());
  }

  // 9-10: payoffs and odds records, shared by the team: the payoff import, and the records of
  // each odds kind (largest first) for each half of the slots. Each odds task writes only its own
  // buffers, the import only the HR and SE buffers, the payoff and final-result fields and
  // HaraiLoaded, and all of them only read RawRA, which nothing changes here.
  struct OddsTask {
    int kind, first, last;
  };
  constexpr int kHalf = kSlotCount / 2;
  constexpr OddsTask kImport{0, 0, 0};
  constexpr OddsTask kTasks[] = {{kO5, 0, kHalf}, {kO5, kHalf, kSlotCount}, kImport,
                                 {kO4, 0, kHalf}, {kO4, kHalf, kSlotCount}, {kO3, 0, kSlotCount},
                                 {kO2, 0, kSlotCount}, {kO1, 0, kSlotCount}};
  team.Run(static_cast<int>(std::size(kTasks)), [&](int i, int) {
    const OddsTask& t = kTasks[i];
    if (t.kind == kImport.kind)
      ImportPayoffs(day, *files, -1, /*reread_records=*/false);
    else
      ReadOddsRecords(day, odds_lines[t.kind], t.kind, t.first, t.last);
  });
  for (int k = kO1; k <= kO5; ++k) {  // the odds files' bytes are in the buffers now
    odds_lines[k] = {};
    odds_text[k].reset();
    source_lines[k] = {};
  }

  // 11: final results (from the SE records as the import left them); 12: transfer; 13-15:
  // derivation with progress. The slots are independent of each other, so they are shared by the
  // team (see TransferAndDeriveSlots); the progress calls follow on the calling thread, once per
  // present slot in slot order.
  TransferAndDeriveSlots(team, day, deriver, settings.times);
  if (progress) {
    progress->Begin(kSlotCount - 1);
    for (int n = 0; n < kSlotCount; ++n)
      if (day.Slots[n].RacePresent) progress->Step(n, ProgressLabel(day.Slots[n]));
    progress->End();
  }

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
