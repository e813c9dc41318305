// The command-line tool's file-writing commands: the trio bet file ("betfile"), the CSV export of
// the snapshot table ("csv"), the signal-horse list ("signal-horses list|add|remove") and the
// import of the companion viewer's odds ("companion-import").
//
// Each command is a subcommand whose callback does the whole work once the command line has been
// parsed, so main() only registers them: success ends the program with exit code 0 and a failure
// prints the system's message (UTF-8) on standard error and ends it with exit code 1, both through
// CLI11's own exit path. The application folder is the main app's --app-dir option.
#pragma once

#include <CLI/CLI.hpp>

namespace torvane::cli {

// `betfile`, `csv` and `race`, `copy` (view_commands.h) also take `--first-at HH:MM` and
// `--second-before N`: the race's odds at that pair of times from the odds archive
// (command_support.h, analysis/odds_pair.h).
//
// `betfile --day E --race I [--target-payout N] [--tickets N]`: selects the race as a fresh
// window does after loading the day (position 0 first), writes AppDir/kaime/yymmdd.BET and prints
// the confirmation.
void RegisterBetFileCommand(CLI::App& app);

// `csv --day E --race I`: selects the race likewise and writes AppDir/CSV/<heading><nn>R.CSV;
// prints the path written.
void RegisterCsvCommand(CLI::App& app);

// `signal-horses list`, `signal-horses add NAME…`, `signal-horses remove NAME…`: names UTF-8 on
// the command line and in the listing, CP932 in AppDir/memoba.mem.
void RegisterSignalHorsesCommand(CLI::App& app);

// `companion-import --day E [--folder DIR]`: with --folder, stores DIR as the companion data
// folder ("時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定"); then loads day E, takes both snapshots of every race and odds
// kind from the companion's files into the day's odds files ("時系列ｵｯｽﾞより取得"), prints the
// counts message and reloads the day. No folder chosen, or a day odds file not read or written,
// exits 1 with the message.
void RegisterCompanionImportCommand(CLI::App& app);

// All of them.
void RegisterFileCommands(CLI::App& app);

}  // namespace torvane::cli
