// `csv`: the CSV export of a race's snapshot table, written as the context-menu command writes it.
#include <memory>

#include "cli/command_support.h"
#include "cli/file_commands.h"
#include "export/csv_export.h"
#include "racing/cp932.h"

namespace torvane::cli {

void RegisterCsvCommand(CLI::App& app) {
  struct Options {
    RaceChoice race;
    PairChoice pair;
  };
  // The shared_ptr keeps the option fields alive for the callback that runs after parsing.
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "csv", "write the CSV file of a race's snapshot table (AppDir/CSV) and print its path");
  AddRaceOptions(*command, options->race);
  AddPairOptions(*command, options->pair);
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      const std::filesystem::path app_dir = AppDirOf(app);
      // Only the race and pair options are used: no payout, ticket count or button states are
      // passed.
      SelectedRace selected(app_dir, options->race, std::nullopt, std::nullopt, {}, options->pair);
      CsvExportResult result = WriteCsvFile(selected.model(), selected.context(), app_dir);
      // The export's error is UTF-8 and is converted for CliError. The path, by contrast, is
      // written straight to standard output as UTF-8, since PrintUtf8Line expects CP932.
      if (!result.ok) throw CliError{Utf8ToCp932Lossy(result.error)};
      const std::string line = Utf8Path(result.path) + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    });
  });
}

}  // namespace torvane::cli
