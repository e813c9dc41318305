/*
 * Registers the command-line tool's four viewing subcommands on a CLI11 app: the day list, a day's
 * race list, a clipboard copy text and one race as JSON. Each Register function binds its options
 * to heap-held storage that its callback captures, because CLI11 fills the options while parsing
 * and calls the callback afterwards. Each callback runs its work inside RunCommand and builds a
 * day session or selected race from the app directory. Output goes to standard output, as UTF-8
 * lines or, for copy and race, as raw bytes.
 */
#include "cli/view_commands.h"

#include <memory>

#include "analysis/day_list.h"
#include "cli/command_support.h"
#include "cli/race_json.h"
#include "export/clipboard_texts.h"
#include "shell/app_dir.h"

namespace torvane::cli {
namespace {

void RegisterDays(CLI::App& app) {
  CLI::App* command = app.add_subcommand("days", "print the day list, newest first");
  command->fallthrough();
  command->callback([&app] {
    RunCommand([&] {
      for (const std::string& entry : ListDays(DataDir(AppDirOf(app)))) PrintUtf8Line(stdout, entry);
    });
  });
}

void RegisterRaces(CLI::App& app) {
  // Shared storage so the reference bound by add_option is still valid when the callback runs
  // after this function has returned.
  auto day = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand("races", "print the race list of a day in slot order");
  command->add_option("--day", *day, "day entry, e.g. 2015年06月07日")->required();
  command->fallthrough();
  command->callback([&app, day] {
    RunCommand([&] {
      // The clock is declared before the session that is given it, so it is destroyed after the
      // session.
      SystemClock clock;
      DaySession session(AppDirOf(app), clock);
      session.Load(*day);
      for (const std::string& entry : session.race_list()) PrintUtf8Line(stdout, entry);
    });
  });
}

void RegisterCopy(CLI::App& app) {
  struct Options {
    std::string kind;
    RaceChoice race;
    PairChoice pair;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command =
      app.add_subcommand("copy", "write a clipboard copy (CP932, CR LF) to standard output");
  // The accepted names come from the same CopyKinds table that CopyKindFromName searches, so a
  // KIND that passed IsMember always resolves and the dereference in the callback never meets
  // nullopt.
  std::vector<std::string> kinds;
  for (const auto& k : CopyKinds()) kinds.emplace_back(k.cli_name);
  command->add_option("KIND", options->kind, "copy kind")->required()->check(CLI::IsMember(kinds));
  AddRaceOptions(*command, options->race);
  AddPairOptions(*command, options->pair);
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      SystemClock clock;
      DaySession session(AppDirOf(app), clock);
      LoadChosenRace(session, options->race, options->pair);
      // The chosen race number serves both as CopyText's slot and as the index into the race list
      // for the race entry text.
      const size_t slot = static_cast<size_t>(options->race.race);
      std::string text = CopyText(session.day(), options->race.race,
                                  *CopyKindFromName(options->kind), session.day_entry(),
                                  session.race_list()[slot]);
      // Written with fwrite rather than PrintUtf8Line, so the CP932 bytes and CR LF line ends
      // reach the output unchanged.
      std::fwrite(text.data(), 1, text.size(), stdout);
    });
  });
}

void RegisterRace(CLI::App& app) {
  struct Options {
    RaceChoice race;
    PairChoice pair;
    // The three snapshot buttons default to 1; vote, srf_horse, target_payout and tickets are
    // optional, so an option left off is never pressed or passed on.
    int oz = 1, de = 1, ninki = 1;
    std::optional<int> vote, srf_horse, target_payout, tickets;
    std::string sort;
    bool styles = false;
  };
  auto o = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand("race", "print every view of a race as one JSON object");
  AddRaceOptions(*command, o->race);
  AddPairOptions(*command, o->pair);
  // CLI11 checks the range while parsing, so the callback only ever sees 1 or 2 here.
  command->add_option("--oz-snapshot", o->oz, "odds tab snapshot button")->check(CLI::Range(1, 2));
  command->add_option("--de-snapshot", o->de, "snapshot table button")->check(CLI::Range(1, 2));
  command->add_option("--ninki-snapshot", o->ninki, "popularity tab button")->check(CLI::Range(1, 2));
  command
      ->add_option("--vote-snapshot", o->vote, "vote-share chart button, pressed after the selection")
      ->check(CLI::Range(1, 2));
  command->add_option("--srf-horse", o->srf_horse, "trio first horse, pressed after the selection")
      ->check(CLI::Range(1, 18));
  command->add_option("--sort", o->sort, "analysis table sort button")
      ->check(CLI::IsMember({"umaban", "tan", "fuku", "tantoku", "rentoku", "umaren20"}));
  command->add_option("--target-payout", o->target_payout, "trio simulation target payout (yen)")
      ->check(CLI::Range(1000, 100000));
  command->add_option("--tickets", o->tickets, "trio simulation ticket count")
      ->check(CLI::Range(1, 816));
  command->add_flag("--styles", o->styles, "add the paint rules of every grid");
  command->fallthrough();
  command->callback([&app, o] {
    RunCommand([&] {
      // The snapshot buttons must be set before SelectedRace is built; the vote, trio-horse and
      // sort presses act on the built pipeline afterwards, in that order.
      ButtonStates buttons;
      buttons.oz_snapshot = o->oz;
      buttons.de_snapshot = o->de;
      buttons.ninki_snapshot = o->ninki;
      SelectedRace selected(AppDirOf(app), o->race, o->target_payout, o->tickets, buttons,
                            o->pair);
      if (o->vote) selected.pipeline().PressVoteSnapshot(*o->vote);
      if (o->srf_horse) selected.pipeline().PressSrfHorse(*o->srf_horse);
      if (!o->sort.empty()) selected.pipeline().Sort(SortKeyFromName(o->sort));
      nlohmann::json out = RaceModelJson(selected.model());
      // The styles are added under the key "styles" only when --styles is given, after the model
      // JSON is built.
      if (o->styles) out["styles"] = StylesJson(selected.model(), selected.context());
      // dump(1) indents each nesting level by one space; the newline ends the output.
      std::string text = out.dump(1) + "\n";
      std::fwrite(text.data(), 1, text.size(), stdout);
    });
  });
}

}  // namespace

void RegisterViewCommands(CLI::App& app) {
  RegisterDays(app);
  RegisterRaces(app);
  RegisterCopy(app);
  RegisterRace(app);
}

}  // namespace torvane::cli
