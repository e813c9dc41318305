// Shared plumbing of the file-writing commands: the application folder, UTF-8 printing, the exit
// path, and a day loaded with one race selected as the window would show it.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/race_model.h"
#include "cli/day_session.h"
#include "pipeline/race_pipeline.h"
#include "shell/clock.h"

namespace torvane::cli {

// The application folder named by the root app's --app-dir option (or found as usual without it).
std::filesystem::path AppDirOf(const CLI::App& root);

// A CP932 text printed as one UTF-8 line.
void PrintUtf8Line(std::FILE* to, std::string_view cp932);

// Runs a command body and ends the parse through CLI11: exit code 0 when the body returns, 1
// when it throws CliError (whose message goes to standard error first).
[[noreturn]] void RunCommand(const std::function<void()>& body);

// Throws CliError with every message, one a line, when there is any: the texts the window would
// have reported (CP932), then the files that could not be read or written (UTF-8).
void ThrowIfFailed(const std::vector<std::string>& reported_cp932,
                   const std::vector<std::string>& file_errors_utf8);

// --day and --race of a command.
struct RaceChoice {
  std::string day;  // UTF-8 day entry, e.g. 2015年06月07日
  int race = 0;     // race-list position, from 0
};
void AddRaceOptions(CLI::App& command, RaceChoice& choice);

// --first-at HH:MM with --second-before N or --second-at HH:MM: the analysis at another pair of
// times (odds_pair.h).
struct PairChoice {
  std::optional<std::string> first_at;       // time of day of the first snapshot
  std::optional<std::string> second_before;  // minutes before post of the second
  std::optional<std::string> second_at;      // or the time of day of the second
};
void AddPairOptions(CLI::App& command, PairChoice& choice);
// The pair chosen, the setting Time/First or Time/Second standing for the one not given; nullopt
// when none is given. A bad value, or both --second-before and --second-at, throws CliError with
// exit code 2.
std::optional<OddsPair> ChosenPair(const PairChoice& choice, const SettingsFile& settings);
// Loads the day of a race choice at the chosen pair (or from its day files) and checks the race;
// with a pair, the race's note (PairRaceNote) goes to standard error.
void LoadChosenRace(DaySession& session, const RaceChoice& race, const PairChoice& pair);

// The day loaded and the race selected as a fresh window shows it: the load selects position 0,
// then the race is selected. Throws CliError when the day cannot be loaded or has no such race.
class SelectedRace {
 public:
  // buttons: the states of the grouped buttons before the selection (the snapshot buttons).
  SelectedRace(const std::filesystem::path& app_dir, const RaceChoice& choice,
               std::optional<int> target_payout = std::nullopt,
               std::optional<int> tickets = std::nullopt, const ButtonStates& buttons = {},
               const PairChoice& pair = {});

  const RaceModel& model() const { return model_; }
  // For button presses after the selection.
  RacePipeline& pipeline() { return *pipeline_; }
  RaceContext context() const { return pipeline_->Context(); }

 private:
  SystemClock clock_;
  DaySession session_;
  RaceModel model_;
  std::unique_ptr<RacePipeline> pipeline_;
};

}  // namespace torvane::cli
