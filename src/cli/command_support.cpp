/*
 * Shared helpers for the subcommands, built around the CP932 text used throughout the core. A pair
 * of odds times from the options becomes an OddsPair, with the stored settings standing in for any
 * time not given. That pair feeds a DaySession load, and SelectedRace then selects the race the
 * way a fresh window would. RunCommand wraps every command body and turns its result into CLI11's
 * exit exceptions. Messages are converted to UTF-8 only when they are printed.
 */
#include "cli/command_support.h"

#include <algorithm>

#include "racing/cp932.h"
#include "shell/app_dir.h"
#include "shell/settings_keys.h"

namespace torvane::cli {

std::filesystem::path AppDirOf(const CLI::App& root) {
  std::optional<std::filesystem::path> option;
  const CLI::Option* app_dir = root.get_option_no_throw("--app-dir");
  // count() is above zero only when --app-dir was actually given; otherwise the optional stays
  // empty and ResolveAppDir finds the folder without it.
  if (app_dir != nullptr && app_dir->count() > 0)
    option = PathFromUtf8(app_dir->as<std::string>());
  return ResolveAppDir(option);
}

void PrintUtf8Line(std::FILE* to, std::string_view cp932) {
  std::string line = Cp932ToUtf8Lossy(cp932);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), to);
}

void ThrowIfFailed(const std::vector<std::string>& reported_cp932,
                   const std::vector<std::string>& file_errors_utf8) {
  // A file error may also have been reported as a message: each failure is printed once.
  std::vector<std::string> failures;
  // Keeps only the first copy of each text, compared as CP932. For example, reported {"X"} plus a
  // UTF-8 file error that converts to "X" gives a single line "X".
  auto add = [&failures](std::string error) {
    if (std::find(failures.begin(), failures.end(), error) == failures.end())
      failures.push_back(std::move(error));
  };
  for (const std::string& error : reported_cp932) add(error);
  for (const std::string& error : file_errors_utf8) add(Utf8ToCp932Lossy(error));
  std::string failure;
  // Lines are joined with "\n" between them and none at the end; with no failures the text stays
  // empty and nothing is thrown.
  for (const std::string& error : failures) failure += (failure.empty() ? "" : "\n") + error;
  if (!failure.empty()) throw CliError{failure};
}

void RunCommand(const std::function<void()>& body) {
  try {
    body();
  } catch (const CliError& e) {
    PrintUtf8Line(stderr, e.message_cp932);
    std::fflush(stderr);
    // The message is already printed and flushed, so the RuntimeError only carries the exit code
    // (1, or 2 for bad option values) out through CLI11_PARSE in main.
    throw CLI::RuntimeError(e.exit_code);
  }
  // A flush of standard output that fails turns a finished command into exit code 1, so a lost
  // write is not reported as success.
  if (std::fflush(stdout) != 0) throw CLI::RuntimeError(1);
  // CLI::Success ends the parse through CLI11's exit path with code 0.
  throw CLI::Success();
}

void AddRaceOptions(CLI::App& command, RaceChoice& choice) {
  command.add_option("--day", choice.day, "day entry, e.g. 2015年06月07日")->required();
  command.add_option("--race", choice.race, "race-list position, from 0")->required();
}

void AddPairOptions(CLI::App& command, PairChoice& choice) {
  command.add_option("--first-at", choice.first_at,
                     "the first odds snapshot at this time of day (HH:MM), from the odds archive");
  command.add_option("--second-before", choice.second_before,
                     "the second odds snapshot this many minutes before post, from the odds archive");
  command.add_option("--second-at", choice.second_at,
                     "the second odds snapshot at this time of day (HH:MM), from the odds archive "
                     "(instead of --second-before)");
}

std::optional<OddsPair> ChosenPair(const PairChoice& choice, const SettingsFile& settings) {
  // No pair option means the caller loads the day files' own snapshots.
  if (!choice.first_at && !choice.second_before && !choice.second_at) return std::nullopt;
  if (choice.second_before && choice.second_at)
    throw CliError{Utf8ToCp932Lossy("--second-before と --second-at は同時に指定できません（2回目は"
                                    "発走前の分か時刻のどちらか一方です）。"),
                   2};
  // Starts from the stored Time/First and Time/Second, so the options override only what they
  // name. For example, `--first-at 10:30` alone gives first 10:30 with the stored minutes before
  // post.
  OddsPair pair{Read(settings, kTimeFirst), Read(settings, kTimeSecond), std::nullopt};
  if (choice.first_at) {
    const std::optional<int> first = PairFirstTime(*choice.first_at);
    if (!first)
      throw CliError{Utf8ToCp932Lossy("--first-at の時刻「" + *choice.first_at +
                                      "」が正しくありません（00:00〜23:59 の時:分）。"),
                     2};
    pair.first_hhmm = *first;
  }
  if (choice.second_before) {
    const std::optional<int> minutes = PairMinutesBeforePost(*choice.second_before);
    if (!minutes)
      throw CliError{Utf8ToCp932Lossy("--second-before の分数「" + *choice.second_before +
                                      "」が正しくありません（発走の0〜" +
                                      std::to_string(kMaxPairMinutesBeforePost) + "分前）。"),
                     2};
    pair.second_minutes = *minutes;
  }
  if (choice.second_at) {
    // --second-at is checked with the same HH:MM parser as --first-at.
    const std::optional<int> second = PairFirstTime(*choice.second_at);
    if (!second)
      throw CliError{Utf8ToCp932Lossy("--second-at の時刻「" + *choice.second_at +
                                      "」が正しくありません（00:00〜23:59 の時:分）。"),
                     2};
    pair.second_hhmm = *second;
  }
  return pair;
}

void LoadChosenRace(DaySession& session, const RaceChoice& race, const PairChoice& pair) {
  session.Load(race.day, ChosenPair(pair, session.settings()));
  session.CheckRace(race.race);
  // The note is printed only for a pair load whose archive has a race at this slot, and only when
  // the note is not empty.
  if (const PairOdds* odds = session.pair_odds()) {
    if (const PairRace* chosen = odds->RaceOfSlot(race.race)) {
      const std::string note = PairRaceNote(*chosen);
      if (!note.empty()) PrintUtf8Line(stderr, note);
    }
  }
}

SelectedRace::SelectedRace(const std::filesystem::path& app_dir, const RaceChoice& choice,
                           std::optional<int> target_payout, std::optional<int> tickets,
                           const ButtonStates& buttons, const PairChoice& pair)
    : session_(app_dir, clock_) {
  LoadChosenRace(session_, choice, pair);
  // The pipeline is created only after the load, because it needs the loaded day and the pipeline
  // settings drawn from the session.
  pipeline_ = std::make_unique<RacePipeline>(session_.day(), model_,
                                             session_.PipelineSettingsFor(target_payout, tickets));
  // The buttons are set before any SelectRace, so the selections see the snapshot button states.
  model_.buttons = buttons;
  const int races = static_cast<int>(session_.race_list().size());
  // Position 0 is selected first, as after a fresh load, then the chosen race. For example, --race
  // 3 selects 0 and then 3, while --race 0 selects once.
  pipeline_->SelectRace(0, races);
  if (choice.race != 0) pipeline_->SelectRace(choice.race, races);
}

}  // namespace torvane::cli
