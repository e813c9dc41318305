// Shared plumbing of the acquisition commands: the options choosing the JV-Link (the emulated
// service folder, the control, a bridge's address) weighed against the settings file, the clock the
// program and the service share, JV-Link initialised as the main window does when it is first
// shown, and the date-and-time texts of the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "acquire/jv_link_connection.h"
#include "acquire/odds_capture.h"
#include "archive/odds_archive.h"
#include "shell/clock.h"
#include "shell/error_log.h"

namespace torvane::cli {

// --service, --clock, --speed, --jvlink and --token-file of an acquisition command. They are accepted before the
// command too (added to the root once, by main), as --app-dir is; given in both places, the one
// after the command counts.
struct AcquisitionOptions {
  std::string service;          // empty: $TORVANE_SERVICE_DIR, else AppDir/"service"
  std::string clock;            // "YYYY-MM-DD hh:mm[:ss]" Japan time; empty: the system clock
  std::optional<double> speed;  // virtual seconds per real second (with --clock; default 1)
  std::string jvlink;           // "tcp://HOST:PORT": a bridge's JV-Link instead of the emulator;
                                // "com": the JV-Link control of this PC (Windows); "emulated",
                                // "auto"; empty: the setting [JVLink] Connection, else automatic
  std::string token_file;       // with a bridge: the file whose first line is the bridge's token
                                // (overrides the setting [JVLink] TokenFile)
};
void AddAcquisitionOptions(CLI::App& command, AcquisitionOptions& options);
// The command's own options, each one it lacks taken from before the command (root's).
AcquisitionOptions WithOptionsBeforeTheCommand(const CLI::App& root, AcquisitionOptions options);

// "YYYY-MM-DD hh:mm" or "YYYY-MM-DD hh:mm:ss", a real date and time.
std::optional<JapanTime> ParseClockOption(std::string_view text);
// "yyyy/mm/dd hh:nn:ss", a real date and time.
std::optional<JapanTime> ParseFromOption(std::string_view text);

// The service folder an acquisition command uses.
std::filesystem::path ServiceFolderOf(const AcquisitionOptions& options,
                                      const std::filesystem::path& app_dir);

// The chosen JV-Link (acquire/jv_link_connection.h: --jvlink, or --service for the emulated
// service, else the setting [JVLink] Connection of the application folder's torvane.ini, else the
// automatic choice), initialised with the software identifier, and the clock the program reads:
// the emulated service's (its settings' virtual clock when they give one, else the host clock of
// --clock/--speed or the system clock), so that both run on one time; with a bridge or the control
// the host clock (the bridge runs its own: give both the same --clock for a demo). Throws CliError
// with "JVInitエラーが発生しました。：" + code when JVInit fails (with the bridge's reason after
// it), when --clock is not a real date and time, for a bad --jvlink or unreadable --token-file,
// and for a malformed or unusable setting (the message names it).
class ServiceConnection {
 public:
  // options: the command's; root: the program's root command, whose options (given before the
  // command) fill what the command's lack. Throws CliError for --speed without --clock.
  ServiceConnection(const CLI::App& root, const AcquisitionOptions& options,
                    const std::filesystem::path& app_dir);
  ~ServiceConnection();
  ServiceConnection(const ServiceConnection&) = delete;
  ServiceConnection& operator=(const ServiceConnection&) = delete;

  JvLink& link() { return connection_->link(); }
  const Clock& clock() const { return connection_->clock(); }
  // The clock as a virtual clock that can be moved on; null when it is the system clock.
  VirtualClock* virtual_clock() { return connection_->virtual_clock(); }

 private:
  std::unique_ptr<Clock> host_clock_;
  std::unique_ptr<JvLinkConnection> connection_;
};

// The odds archive of the application folder, opened for the capture of an odds command's
// fetches (acquire/odds_capture.h). When it cannot be opened for writing (or opens read-only),
// its message is printed once on standard error and the command goes on with capture off.
class CommandOddsCapture {
 public:
  CommandOddsCapture(const std::filesystem::path& app_dir, const Clock& clock,
                     ErrorLog& error_log);
  CommandOddsCapture(const CommandOddsCapture&) = delete;
  CommandOddsCapture& operator=(const CommandOddsCapture&) = delete;

  OddsCapture* get() { return &capture_; }

 private:
  OddsArchive archive_;
  OddsCapture capture_;
};

}  // namespace torvane::cli
