// A headless session of the command-line tool: the application folder, its settings and the day
// data of one loaded day, as the main window holds them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/day_loader.h"
#include "analysis/odds_pair.h"
#include "pipeline/race_pipeline.h"
#include "racing/day_data.h"
#include "shell/clock.h"
#include "shell/settings_file.h"
#include "shell/signal_horse_list.h"

namespace torvane::cli {

// A failure to report: the message (CP932) goes to standard error and the tool exits with the
// code (1, or 2 for a bad option value).
struct CliError {
  std::string message_cp932;
  int exit_code = 1;
};

class DaySession {
 public:
  DaySession(std::filesystem::path app_dir, const Clock& clock);

  const std::filesystem::path& app_dir() const { return app_dir_; }
  std::filesystem::path data_dir() const;
  SettingsFile& settings() { return settings_; }

  // Loads day entry E (UTF-8 from the command line); throws CliError when the load stops. With a
  // pair of times the odds are the archive's at that pair (odds_pair.h), and an archive that is
  // missing or cannot be read stops the load too.
  void Load(const std::string& day_utf8,
            const std::optional<OddsPair>& pair = std::nullopt);

  // The races of the pair loaded last; null when the day files' snapshots are loaded.
  const PairOdds* pair_odds() const { return pair_odds_ ? &*pair_odds_ : nullptr; }

  // Checks a race-list position of the loaded day; throws CliError when there is none.
  void CheckRace(int index) const;

  // Pipeline settings: the stored trio spin values (or the given ones), the signal-horse list of
  // the application folder and the current Japan-time year.
  PipelineSettings PipelineSettingsFor(std::optional<int> target_payout,
                                       std::optional<int> tickets);

  const DayData& day() const { return *day_; }
  DayData& day() { return *day_; }
  const std::string& day_entry() const { return day_entry_; }  // CP932
  const std::vector<std::string>& race_list() const { return race_list_; }
  // The loaded day is today: the automatic results timer runs.
  bool results_timer() const { return results_timer_; }

 private:
  std::filesystem::path app_dir_;
  const Clock& clock_;
  SettingsFile settings_;
  std::unique_ptr<DayData> day_;
  Deriver deriver_;
  std::string day_entry_;
  std::vector<std::string> race_list_;
  bool results_timer_ = false;
  std::optional<PairOdds> pair_odds_;
  SignalHorseList signal_horses_;
};

}  // namespace torvane::cli
