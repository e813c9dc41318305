// Shared plumbing of the acquisition commands: the emulated service folder or a bridge's address,
// the clock the program and the service share, JV-Link initialised as the main window does when it
// is first shown, and the date-and-time texts of the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "acquire/emulated_jv_link.h"
#include "acquire/remote_jv_link.h"
#include "shell/clock.h"

namespace torvane::cli {

// The environment variable naming the service folder when --service is not given.
inline constexpr std::string_view kServiceDirEnvironmentVariable = "TORVANE_SERVICE_DIR";

// --service, --clock, --speed, --jvlink and --token-file of an acquisition command. They are accepted before the
// command too (added to the root once, by main), as --app-dir is; given in both places, the one
// after the command counts.
struct AcquisitionOptions {
  std::string service;          // empty: $TORVANE_SERVICE_DIR, else AppDir/"service"
  std::string clock;            // "YYYY-MM-DD hh:mm[:ss]" Japan time; empty: the system clock
  std::optional<double> speed;  // virtual seconds per real second (with --clock; default 1)
  std::string jvlink;           // "tcp://HOST:PORT": a bridge's JV-Link instead of the emulator;
                                // "com": the JV-Link control of this PC (Windows)
  std::string token_file;       // with --jvlink: the file whose first line is the bridge's token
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

// The emulated JV-Link over the service folder, or with --jvlink the bridge's JV-Link
// (RemoteJvLink), initialised with the software identifier, and the clock the program reads: the
// emulated service's (its settings' virtual clock when they give one, else the host clock of
// --clock/--speed or the system clock), so that both run on one time; with a bridge the host
// clock (the bridge runs its own: give both the same --clock for a demo). Throws CliError with
// "JVInitエラーが発生しました。：" + code when JVInit fails (with the bridge's reason after it),
// when --clock is not a real date and time, and for a bad --jvlink or unreadable --token-file.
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
  const Clock& clock() const {
    return emulated_ ? emulated_->ServiceClock() : static_cast<const Clock&>(*host_clock_);
  }
  // The clock as a virtual clock that can be moved on; null when it is the system clock.
  VirtualClock* virtual_clock();

 private:
  std::unique_ptr<Clock> host_clock_;
  std::unique_ptr<EmulatedJvLink> emulated_;
  std::unique_ptr<RemoteJvLink> remote_;
  std::unique_ptr<JvLink> com_;  // --jvlink com: the JV-Link control (Windows)
  JvLink* link_ = nullptr;
};

// The token of a token file: its first line without surrounding blanks; nullopt when the file
// cannot be read or the line is empty.
std::optional<std::string> ReadTokenFile(const std::filesystem::path& file);

}  // namespace torvane::cli
