// Shared plumbing of the acquisition commands: the emulated service folder, the clock the program
// and the service share, JV-Link initialised as the main window does when it is first shown, and
// the date-and-time texts of the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "acquire/emulated_jv_link.h"
#include "shell/clock.h"

namespace torvane::cli {

// The environment variable naming the service folder when --service is not given.
inline constexpr std::string_view kServiceDirEnvironmentVariable = "TORVANE_SERVICE_DIR";

// --service, --clock and --speed of an acquisition command. They are accepted before the
// command too (added to the root once, by main), as --app-dir is; given in both places, the one
// after the command counts.
struct AcquisitionOptions {
  std::string service;          // empty: $TORVANE_SERVICE_DIR, else AppDir/"service"
  std::string clock;            // "YYYY-MM-DD hh:mm[:ss]" Japan time; empty: the system clock
  std::optional<double> speed;  // virtual seconds per real second (with --clock; default 1)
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

// The emulated JV-Link over the service folder, initialised with the software identifier, and
// the clock the program reads: the service's (its settings' virtual clock when they give one,
// else the host clock of --clock/--speed or the system clock), so that both run on one time.
// Throws CliError with "JVInitエラーが発生しました。：" + code when JVInit fails, and when
// --clock is not a real date and time.
class ServiceConnection {
 public:
  // options: the command's; root: the program's root command, whose options (given before the
  // command) fill what the command's lack. Throws CliError for --speed without --clock.
  ServiceConnection(const CLI::App& root, const AcquisitionOptions& options,
                    const std::filesystem::path& app_dir);
  ~ServiceConnection();
  ServiceConnection(const ServiceConnection&) = delete;
  ServiceConnection& operator=(const ServiceConnection&) = delete;

  JvLink& link() { return *link_; }
  const Clock& clock() const { return link_->ServiceClock(); }
  // The clock as a virtual clock that can be moved on; null when it is the system clock.
  VirtualClock* virtual_clock();

 private:
  std::unique_ptr<Clock> host_clock_;
  std::unique_ptr<EmulatedJvLink> link_;
};

}  // namespace torvane::cli
