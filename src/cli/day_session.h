// A headless session of the command-line tool: the application folder, its settings and the day
// data of one loaded day, as the main window holds them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/day_loader.h"
#include "pipeline/race_pipeline.h"
#include "racing/day_data.h"
#include "shell/clock.h"
#include "shell/settings_file.h"
#include "shell/signal_horse_list.h"

namespace torvane::cli {

// A failure to report: the message (CP932) goes to standard error and the tool exits non-zero.
struct CliError {
  std::string message_cp932;
};

class DaySession {
 public:
  DaySession(std::filesystem::path app_dir, const Clock& clock);

  const std::filesystem::path& app_dir() const { return app_dir_; }
  std::filesystem::path data_dir() const;
  SettingsFile& settings() { return settings_; }

  // Loads day entry E (UTF-8 from the command line); throws CliError when the load stops.
  void Load(const std::string& day_utf8);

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
  SignalHorseList signal_horses_;
};

}  // namespace torvane::cli
