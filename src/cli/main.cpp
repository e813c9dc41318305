// torvane-cli: the core driven headlessly from the command line.
//
// Lists are printed in UTF-8 for the terminal; copy texts are written exactly as the clipboard
// would receive them (CP932, CR LF). A failure prints the system's message on standard error,
// writes nothing to standard output and exits non-zero.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "analysis/day_list.h"
#include "analysis/race_pipeline.h"
#include "auxiliary/signal_horse_list.h"
#include "cli/race_json.h"
#include "shell/settings_keys.h"
#include "cli/day_session.h"
#include "cli/file_commands.h"
#include "export/clipboard_texts.h"
#include "racing/cp932.h"
#include "shell/app_dir.h"
#include "shell/clock.h"

namespace {

using torvane::cli::CliError;
using torvane::cli::DaySession;

void PrintUtf8Line(const std::string& cp932) {
  std::string line = torvane::Cp932ToUtf8Lossy(cp932);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

int Fail(const std::string& message_cp932) {
  std::string text = torvane::Cp932ToUtf8Lossy(message_cp932) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Torvane２ command-line tool"};
  app.require_subcommand(1);
  std::optional<std::string> app_dir_option;
  app.add_option("--app-dir", app_dir_option, "application folder (holds Data/ and the settings)");
  torvane::cli::RegisterFileCommands(app);  // betfile, csv, signal-horses: run in their callbacks

  auto* days = app.add_subcommand("days", "print the day list, newest first");

  std::string race_day;
  auto* races = app.add_subcommand("races", "print the race list of a day in slot order");
  races->add_option("--day", race_day, "day entry, e.g. 2015年06月07日")->required();

  std::string copy_kind_name, copy_day;
  int copy_race = 0;
  auto* copy = app.add_subcommand("copy", "write a clipboard copy (CP932, CR LF) to standard output");
  std::vector<std::string> kind_names;
  for (const auto& k : torvane::CopyKinds()) kind_names.emplace_back(k.cli_name);
  copy->add_option("KIND", copy_kind_name, "copy kind")
      ->required()
      ->check(CLI::IsMember(kind_names));
  copy->add_option("--day", copy_day, "day entry")->required();
  copy->add_option("--race", copy_race, "race-list position, from 0")->required();

  struct RaceOptions {
    std::string day;
    int race = 0;
    int oz = 1, de = 1, ninki = 1;
    std::optional<int> vote, srf_horse, target_payout, tickets;
    std::string sort;
    bool styles = false;
  } ro;
  auto* race = app.add_subcommand("race", "print every view of a race as one JSON object");
  race->add_option("--day", ro.day, "day entry")->required();
  race->add_option("--race", ro.race, "race-list position, from 0")->required();
  race->add_option("--oz-snapshot", ro.oz, "odds tab snapshot button")->check(CLI::Range(1, 2));
  race->add_option("--de-snapshot", ro.de, "snapshot table button")->check(CLI::Range(1, 2));
  race->add_option("--ninki-snapshot", ro.ninki, "popularity tab button")->check(CLI::Range(1, 2));
  race->add_option("--vote-snapshot", ro.vote, "vote-share chart button, pressed after the selection")
      ->check(CLI::Range(1, 2));
  race->add_option("--srf-horse", ro.srf_horse, "trio first horse, pressed after the selection")
      ->check(CLI::Range(1, 18));
  race->add_option("--sort", ro.sort, "analysis table sort button")
      ->check(CLI::IsMember({"umaban", "tan", "fuku", "tantoku", "rentoku", "umaren20"}));
  race->add_option("--target-payout", ro.target_payout, "trio simulation target payout (yen)")
      ->check(CLI::Range(1000, 100000));
  race->add_option("--tickets", ro.tickets, "trio simulation ticket count")->check(CLI::Range(1, 816));
  race->add_flag("--styles", ro.styles, "add the paint rules of every grid");

  for (auto* sub : {days, races, copy, race}) sub->fallthrough();
  CLI11_PARSE(app, argc, argv);

  std::optional<std::filesystem::path> app_dir_arg;
  if (app_dir_option) app_dir_arg = std::filesystem::path(*app_dir_option);
  const std::filesystem::path app_dir = torvane::ResolveAppDir(app_dir_arg);
  torvane::SystemClock clock;

  try {
    if (days->parsed()) {
      for (const std::string& entry : torvane::ListDays(torvane::DataDir(app_dir)))
        PrintUtf8Line(entry);
      return 0;
    }
    DaySession session(app_dir, clock);
    if (races->parsed()) {
      session.Load(race_day);
      for (const std::string& entry : session.race_list()) PrintUtf8Line(entry);
      return 0;
    }
    if (copy->parsed()) {
      session.Load(copy_day);
      session.CheckRace(copy_race);
      auto kind = torvane::CopyKindFromName(copy_kind_name);
      std::string text = torvane::CopyText(session.day(), copy_race, *kind, session.day_entry(),
                                           session.race_list()[static_cast<size_t>(copy_race)]);
      std::fwrite(text.data(), 1, text.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (race->parsed()) {
      session.Load(ro.day);
      session.CheckRace(ro.race);
      torvane::RaceModel model;
      torvane::RacePipeline pipeline(session.day(), model, session.PipelineSettingsFor(ro.target_payout, ro.tickets));
      model.buttons.oz_snapshot = ro.oz;
      model.buttons.de_snapshot = ro.de;
      model.buttons.ninki_snapshot = ro.ninki;
      // As in the window: the load selects the first race, then the user picks race I.
      const int races = static_cast<int>(session.race_list().size());
      pipeline.SelectRace(0, races);
      if (ro.race != 0) pipeline.SelectRace(ro.race, races);
      if (ro.vote) pipeline.PressVoteSnapshot(*ro.vote);
      if (ro.srf_horse) pipeline.PressSrfHorse(*ro.srf_horse);
      if (!ro.sort.empty()) pipeline.Sort(torvane::cli::SortKeyFromName(ro.sort));
      nlohmann::json out = torvane::cli::RaceModelJson(model);
      if (ro.styles) out["styles"] = torvane::cli::StylesJson(model, pipeline.Context());
      std::string text = out.dump(1) + "\n";
      std::fwrite(text.data(), 1, text.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  } catch (const CliError& e) {
    return Fail(e.message_cp932);
  }
  return 0;
}
