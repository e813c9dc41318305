/*
 * Registers the bet-file, CSV, signal-horse and companion-import subcommands on one app.
 */
#include "cli/file_commands.h"

namespace torvane::cli {

void RegisterFileCommands(CLI::App& app) {
  RegisterBetFileCommand(app);
  RegisterCsvCommand(app);
  RegisterSignalHorsesCommand(app);
  RegisterCompanionImportCommand(app);
}

}  // namespace torvane::cli
