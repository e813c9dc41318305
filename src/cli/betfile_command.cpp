// `betfile`: the trio bet file of a race, written as the 買い目ﾌｧｲﾙ button writes it.
#include <memory>

#include "cli/command_support.h"
#include "cli/file_commands.h"
#include "simulation/bet_file.h"

namespace torvane::cli {

void RegisterBetFileCommand(CLI::App& app) {
  struct Options {
    RaceChoice race;
    PairChoice pair;
    std::optional<int> target_payout, tickets;
  };
  // Options lives behind a shared_ptr so that the fields CLI11 fills during the parse still exist
  // when the callback runs later; the callback captures the pointer.
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "betfile",
      "write the trio bet file of a race (AppDir/kaime/yymmdd.BET) and print the message");
  AddRaceOptions(*command, options->race);
  AddPairOptions(*command, options->pair);
  command
      ->add_option("--target-payout", options->target_payout, "trio simulation target payout (yen)")
      ->check(CLI::Range(1000, 100000));
  command->add_option("--tickets", options->tickets, "trio simulation ticket count")
      ->check(CLI::Range(1, 816));
  // fallthrough hands options the subcommand does not know to the parent, so --app-dir given after
  // `betfile` still reaches the root app that AppDirOf reads.
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      const std::filesystem::path app_dir = AppDirOf(app);
      // An unset payout or ticket count falls back to the stored trio settings in
      // PipelineSettingsFor; no button states are set before the selection.
      SelectedRace selected(app_dir, options->race, options->target_payout, options->tickets, {},
                            options->pair);
      const RaceContext ctx = selected.context();
      BetFileResult result = WriteBetFile(selected.model(), ctx, app_dir);
      // A failed write exits 1 with the writer's CP932 message on standard error; on success the
      // same message goes to standard output as UTF-8.
      if (!result.ok) throw CliError{result.message_cp932};
      PrintUtf8Line(stdout, result.message_cp932);
    });
  });
}

}  // namespace torvane::cli
