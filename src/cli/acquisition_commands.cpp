/*
 * Registers every acquisition subcommand on `app`, in a fixed order, each through its own register
 * function.
 */
#include "cli/acquisition_commands.h"

namespace torvane::cli {

void RegisterAcquisitionCommands(CLI::App& app) {
  RegisterDownloadCommand(app);
  RegisterResultsCommand(app);
  RegisterVideoCommand(app);
  RegisterOddsCommand(app);
  RegisterQuickOddsCommand(app);
  RegisterAutorunCommand(app);
  RegisterSeriesImportCommand(app);
  RegisterJvLinkSettingsCommand(app);
}

}  // namespace torvane::cli
