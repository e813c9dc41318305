// The command-line tool's acquisition commands, run against the emulated JV-Link of a service
// folder: the stored-data download ("download"), the results download of a day ("results"),
// the race video ("video"), the real-time odds of races ("odds", "quick-odds"), the automatic
// acquisition of race day ("autorun"), the service's odds time series into the odds archive
// ("series-import") and JV-Link's settings dialog ("jvlink-settings").
//
// Each takes --service DIR (default $TORVANE_SERVICE_DIR, else AppDir/service), and --clock
// "YYYY-MM-DD hh:mm[:ss]" with --speed N for a virtual clock starting at that Japan time (default:
// the system clock); the program and the service run on the same clock. JVInit comes first, as
// when the main window is first shown. Texts the window would show print as UTF-8 lines on
// standard output; a failure prints its message on standard error and exits non-zero. Registered
// like the file commands: each runs in its subcommand's callback.
#pragma once

#include <CLI/CLI.hpp>

namespace torvane::cli {

// `download [--from "yyyy/mm/dd hh:nn:ss"] [--option 1|2]`: the stored-data download ("RACE")
// from that time (default: the window's picker, "LastTime" or now minus 8 days) into
// AppDir/Data, printing the window's progress texts and messages. Exit 1 after a JV-Link error
// (its message on standard error) or a day file that could not be written.
void RegisterDownloadCommand(CLI::App& app);

// `results --day E`: loads day E, then downloads its final cards, results and payoffs ("0B12")
// into the day files with the first race of the list selected, printing the DLlabel texts. The
// error texts DLlabel would show (also written to the error log) go to standard error, exit 1;
// "no results out yet" (JVRTOpen -1, not logged) is printed and exits 0.
void RegisterResultsCommand(CLI::App& app);

// `video --day E --race I`: loads day E and plays the video of race-list position I when the
// service has one; prints "このレースの映像はありません。" when it has none. A JVMVCheck error,
// which the window does not report, exits 1 with "JVMVCheckエラー:" and its result text.
void RegisterVideoCommand(CLI::App& app);

// `odds --day E --races all|I,J,...`: loads day E and fetches the real-time odds of the chosen
// race-list positions (all: every listed race) into its odds files as the automatic
// acquisition's batch does, printing the DLlabel progress texts. The error texts DLlabel would
// show (also written to the error log) and odds files not written go to standard error, exit 1.
void RegisterOddsCommand(CLI::App& app);

// `quick-odds --day E --race I`: loads day E and fetches the odds of race-list position I as
// "速報ｵｯｽﾞ" does, reporting like `odds`.
void RegisterQuickOddsCommand(CLI::App& app);

// `autorun [--day E] --until hh:mm [--series]`: loads day E (today's; default: the clock's date), checks "ｵｯｽﾞ自動取得" and runs the odds
// timer and the automatic results timer on the clock until hh:mm today, printing every DLlabel
// text and, after each reload and results download, how many races have their first and second
// snapshots and payoffs, each line led by the clock's time. A virtual clock is moved on from
// tick to tick (no sleeping); the system clock is waited on. The refusals of the check box
// ("本日のﾃﾞｰﾀを読み込んでください。", a card not final) exit 1 at once; fetch errors are logged
// as they come and exit 1 at the end. --series turns series capture on for the run.
void RegisterAutorunCommand(CLI::App& app);

// `series-import --from YYYY-MM-DD --to YYYY-MM-DD`: the service's odds time series ("0B41",
// "0B42") of every race of the stored days in the range into the odds archive, one batch per
// race, printing a line of counts per day and a total. Errors (a race the service no longer has,
// a JV-Link error) are printed on standard error as they come and the rest goes on; exit 1 at the
// end when any race failed. A bad date or --from after --to exits 1 at once.
void RegisterSeriesImportCommand(CLI::App& app);

// `jvlink-settings`: JV-Link's own settings dialog (the service key and its other settings),
// JVSetUIProperties; through a bridge it opens on the bridge's screen. Silent when the dialog
// closes; an error exits 1 with "JVSetUIPropertiesエラー：" and its result text.
void RegisterJvLinkSettingsCommand(CLI::App& app);

// All of them.
void RegisterAcquisitionCommands(CLI::App& app);

}  // namespace torvane::cli
