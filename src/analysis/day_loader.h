// Loading a meeting day: the day files into the day data, the race list, the derived values.
//
// The steps run in a fixed order: reset, raw buffers blanked, the RA file read (placeholder odds
// files created when missing, unless the settings say not to), race records and SE records read, payoffs imported, odds records
// read and matched to their slots, final results taken, the transfer into race slots, and the
// derivation of every present race. A load that stops early leaves a reset day and no races.
//
// Two threads: the odds files and the payoff import (steps 9-10), then the transfer and derivation
// of the 36 slots, are each shared between the calling thread and one short-lived helper thread,
// as independent tasks that write disjoint parts of the day data; the calling thread takes every
// task the helper has not (so a busy machine costs nothing but the helper's start). LoadDay returns
// only when all tasks are done, and the result is the same, bit for bit, as on one thread. The
// progress calls are made from the calling thread after the derivation, in slot order.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/derivation.h"
#include "analysis/transfer.h"
#include "racing/day_data.h"
#include "shell/task_team.h"

namespace torvane {

struct LoadSettings {
  AcquisitionTimes times;           // Time/First, Time/Second
  int auto_rdata_get_minutes = 15;  // Time/AutoRdataGet
  // Whether missing odds files are created as placeholders (the window and the commands, as
  // always); without, a missing odds file reads as blank, as the placeholder would, and the load
  // writes nothing (the backtest, which only reads the stored days).
  bool create_missing_odds_files = true;
};

enum class LoadOutcome { Loaded, RaFileMissing, SeFileMissing, TooFewRaces };

// Progress of the derivation (the please-wait window); all calls are optional to handle.
class LoadProgress {
 public:
  virtual ~LoadProgress() = default;
  virtual void Begin(int maximum) = 0;
  // Once per present slot n, in slot order, after the slots are derived; label is "yyyy/mm/dd" +
  // track name + "nnR" (CP932).
  virtual void Step(int n, std::string_view label) = 0;
  virtual void End() = 0;
};

struct DayLoadResult {
  LoadOutcome outcome = LoadOutcome::RaFileMissing;
  std::string message;                 // CP932 message for the user; empty when loaded
  std::vector<std::string> race_list;  // CP932 entries, one per slot; empty unless loaded
  int selected_index = -1;             // race-list position to select
  bool results_timer = false;          // the loaded day is today: automatic results run
  std::string write_error;             // a placeholder odds file could not be written (UTF-8)
};

// Each odds kind's lines (index 1..5) laid out as its odds file: line 2n the first snapshot of
// slot n, 2n + 1 the second; a missing or empty line reads as blank.
using DayOddsLines = std::array<std::vector<std::string>, kO5 + 1>;

// Odds lines read in place of the day's odds files (the analysis at another pair of times,
// odds_pair.h). Called on the calling thread once the race records are read (RawRA holds the
// day's races by slot) and only when the load goes on to the odds, with the load's task team for
// work of its own to share.
using OddsLinesSource =
    std::function<void(const DayData& day, DayOddsLines& lines, TaskTeam& team)>;

// The minimum number of races a day must have to be analysed.
inline constexpr int kMinimumRaces = 9;

// Loads day entry E (CP932) of the data folder. today_entry is today's day entry in Japan time.
// With an odds source its lines stand for the odds files, which are then neither read nor
// created.
DayLoadResult LoadDay(DayData& day, Deriver& deriver, const std::filesystem::path& data_dir,
                      std::string_view day_entry, const LoadSettings& settings,
                      std::string_view today_entry, LoadProgress* progress = nullptr,
                      const OddsLinesSource& odds_source = {});

}  // namespace torvane
