// torvane-cli: the core driven headlessly from the command line.
//
// Lists are printed in UTF-8 for the terminal; copy texts are written exactly as the clipboard
// would receive them (CP932, CR LF). A failure prints the system's message on standard error,
// writes nothing more to standard output (the acquisition commands print their progress as they
// go) and exits non-zero. Each command runs in its subcommand's callback (see view_commands.h,
// file_commands.h and acquisition_commands.h).
//
// On Windows the arguments are taken as UTF-16 (CommandLineToArgvW) and converted to UTF-8, as
// argv would hold them in the ANSI code page; standard output and standard error are put in binary
// mode, so that a copy text's CR LF is not written as CR CR LF and the UTF-8 lines end in LF as
// on Linux. Options never take the Windows "/name" form, so a value such as "/tmp/app" is a path
// on both systems.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/acquisition_commands.h"
#include "cli/archive_commands.h"
#include "cli/backtest_command.h"
#include "cli/acquisition_support.h"
#include "cli/file_commands.h"
#include "cli/view_commands.h"
#include "shell/utf8_arguments.h"
#include "torvane_version.h"

namespace {

// A parse error names what was wrong and where to read the options of the command it concerns.
std::string FailureMessage(const CLI::App* app, const CLI::Error& error) {
  std::string text = std::string(error.what()) + "\n";
  std::string command = app->get_name();
  for (const CLI::App* sub : app->get_subcommands()) command += " " + sub->get_name();
  text += "Run '" + command + " --help' for the options.\n";
  return text;
}


}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const torvane::Utf8Arguments utf8_arguments(argc, argv);
  CLI::App app{"Torvane２ command-line tool"};
  app.name("torvane-cli");
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  app.failure_message(FailureMessage);
  app.set_version_flag("--version", std::string("torvane-cli ") + torvane::kProgramVersion);
  std::optional<std::string> app_dir;
  app.add_option("--app-dir", app_dir, "application folder (holds Data/ and the settings)");
  // The acquisition commands' --service, --clock and --speed, accepted before the command too.
  torvane::cli::AcquisitionOptions before_the_command;
  torvane::cli::AddAcquisitionOptions(app, before_the_command);
  torvane::cli::RegisterViewCommands(app);  // days, races, copy, race
  torvane::cli::RegisterFileCommands(app);  // betfile, csv, signal-horses
  torvane::cli::RegisterAcquisitionCommands(app);  // download, results, video
  torvane::cli::RegisterArchiveCommands(app);  // archive stats|check, series
  torvane::cli::RegisterBacktestCommand(app);
  CLI11_PARSE(app, argc, argv);
  return 0;
}
