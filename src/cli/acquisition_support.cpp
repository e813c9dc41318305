#include "cli/acquisition_support.h"

#include <cstdio>
#include <cstdlib>

#include "cli/day_session.h"
#include "racing/cp932.h"
#include "shell/virtual_clock.h"

namespace torvane::cli {
namespace {

bool Digits(std::string_view text, size_t from, size_t count) {
  if (from + count > text.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

int Number(std::string_view text, size_t from, size_t count) {
  int n = 0;
  for (size_t i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

// "yyyy<sep>mm<sep>dd hh:nn[:ss]"; seconds are required unless seconds_optional.
std::optional<JapanTime> ParseDateTime(std::string_view text, char date_separator,
                                       bool seconds_optional) {
  const bool with_seconds = text.size() == 19;
  if (!(with_seconds || (seconds_optional && text.size() == 16))) return std::nullopt;
  if (text[4] != date_separator || text[7] != date_separator || text[10] != ' ' ||
      text[13] != ':' || (with_seconds && text[16] != ':'))
    return std::nullopt;
  if (!Digits(text, 0, 4) || !Digits(text, 5, 2) || !Digits(text, 8, 2) || !Digits(text, 11, 2) ||
      !Digits(text, 14, 2) || (with_seconds && !Digits(text, 17, 2)))
    return std::nullopt;
  const JapanTime t{Number(text, 0, 4),  Number(text, 5, 2),
                    Number(text, 8, 2),  Number(text, 11, 2),
                    Number(text, 14, 2), with_seconds ? Number(text, 17, 2) : 0};
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 ||
      t.second > 59)
    return std::nullopt;
  // 30 February and the like do not survive the round trip.
  if (JapanTimeFromUnixSeconds(ToUnixSeconds(t)) != t) return std::nullopt;
  return t;
}

}  // namespace

void AddAcquisitionOptions(CLI::App& command, AcquisitionOptions& options) {
  command.add_option(
      "--service", options.service,
      "emulated service folder (default: $TORVANE_SERVICE_DIR, else AppDir/service)");
  CLI::Option* clock = command.add_option(
      "--clock", options.clock,
      "start the program's and the service's clock at this Japan time, YYYY-MM-DD hh:mm[:ss] "
      "(default: the system clock)");
  command.add_option("--speed", options.speed, "virtual seconds per real second (default 1)")
      ->check(CLI::NonNegativeNumber)
      ->needs(clock);
}

std::optional<JapanTime> ParseClockOption(std::string_view text) {
  return ParseDateTime(text, '-', /*seconds_optional=*/true);
}

std::optional<JapanTime> ParseFromOption(std::string_view text) {
  return ParseDateTime(text, '/', /*seconds_optional=*/false);
}

std::filesystem::path ServiceFolderOf(const AcquisitionOptions& options,
                                      const std::filesystem::path& app_dir) {
  if (!options.service.empty()) return options.service;
  const std::string variable(kServiceDirEnvironmentVariable);
  if (const char* env = std::getenv(variable.c_str()); env != nullptr && *env != '\0') return env;
  return app_dir / "service";
}

ServiceConnection::ServiceConnection(const AcquisitionOptions& options,
                                     const std::filesystem::path& app_dir) {
  if (options.clock.empty()) {
    host_clock_ = std::make_unique<SystemClock>();
  } else {
    std::optional<JapanTime> start = ParseClockOption(options.clock);
    if (!start)
      throw CliError{Utf8ToCp932Lossy(
          "--clock の日時が正しくありません（YYYY-MM-DD hh:mm[:ss]）: " + options.clock)};
    host_clock_ = std::make_unique<VirtualClock>(*start, options.speed.value_or(1.0));
  }
  link_ = std::make_unique<EmulatedJvLink>(ServiceFolderOf(options, app_dir), *host_clock_);
  const int rc = link_->JVInit(jv::kSoftwareId);
  if (rc != jv::kOk)
    throw CliError{std::string(CP932("JVInitエラーが発生しました。：")) + std::to_string(rc)};
}

ServiceConnection::~ServiceConnection() = default;

VirtualClock* ServiceConnection::virtual_clock() {
  if (VirtualClock* settings_clock = link_->SettingsClock()) return settings_clock;
  return dynamic_cast<VirtualClock*>(host_clock_.get());
}

}  // namespace torvane::cli
