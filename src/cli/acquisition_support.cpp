#include "cli/acquisition_support.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include "acquire/com_jv_link.h"
#endif

#include "cli/day_session.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "shell/virtual_clock.h"

namespace torvane::cli {

void AddAcquisitionOptions(CLI::App& command, AcquisitionOptions& options) {
  command.add_option(
      "--service", options.service,
      "emulated service folder (default: $TORVANE_SERVICE_DIR, else AppDir/service)");
  command.add_option(
      "--clock", options.clock,
      "start the program's and the service's clock at this Japan time, YYYY-MM-DD hh:mm[:ss] "
      "(default: the system clock)");
  command.add_option("--speed", options.speed, "virtual seconds per real second (default 1)")
      ->check(CLI::NonNegativeNumber);
  command.add_option("--jvlink", options.jvlink,
                     "tcp://HOST:PORT: use the JV-Link of a torvane-bridge instead of the "
                     "emulated service; com: the JV-Link control of this PC (Windows)");
  command.add_option("--token-file", options.token_file,
                     "with --jvlink: file whose first line is the bridge's token");
}

AcquisitionOptions WithOptionsBeforeTheCommand(const CLI::App& root, AcquisitionOptions options) {
  auto given = [&root](const char* name) -> const CLI::Option* {
    const CLI::Option* option = root.get_option_no_throw(name);
    return option != nullptr && option->count() > 0 ? option : nullptr;
  };
  if (const CLI::Option* o = given("--service"); o && options.service.empty())
    options.service = o->as<std::string>();
  if (const CLI::Option* o = given("--clock"); o && options.clock.empty())
    options.clock = o->as<std::string>();
  if (const CLI::Option* o = given("--speed"); o && !options.speed) options.speed = o->as<double>();
  if (const CLI::Option* o = given("--jvlink"); o && options.jvlink.empty())
    options.jvlink = o->as<std::string>();
  if (const CLI::Option* o = given("--token-file"); o && options.token_file.empty())
    options.token_file = o->as<std::string>();
  return options;
}

std::optional<JapanTime> ParseClockOption(std::string_view text) {
  return ParseDateTimeText(text, '-', /*seconds_optional=*/true);
}

std::optional<JapanTime> ParseFromOption(std::string_view text) {
  return ParseDateTimeText(text, '/', /*seconds_optional=*/false);
}

std::filesystem::path ServiceFolderOf(const AcquisitionOptions& options,
                                      const std::filesystem::path& app_dir) {
  if (!options.service.empty()) return options.service;
  const std::string variable(kServiceDirEnvironmentVariable);
  if (const char* env = std::getenv(variable.c_str()); env != nullptr && *env != '\0') return env;
  return app_dir / "service";
}

ServiceConnection::ServiceConnection(const CLI::App& root, const AcquisitionOptions& own,
                                     const std::filesystem::path& app_dir) {
  const AcquisitionOptions options = WithOptionsBeforeTheCommand(root, own);
  if (options.speed && options.clock.empty())
    throw CliError{Utf8ToCp932Lossy("--speed は --clock と一緒に指定してください。")};
  if (options.clock.empty()) {
    host_clock_ = std::make_unique<SystemClock>();
  } else {
    std::optional<JapanTime> start = ParseClockOption(options.clock);
    if (!start)
      throw CliError{Utf8ToCp932Lossy(
          "--clock の日時が正しくありません（YYYY-MM-DD hh:mm[:ss]）: " + options.clock)};
    host_clock_ = std::make_unique<VirtualClock>(*start, options.speed.value_or(1.0));
  }
  if (options.jvlink.empty()) {
    if (!options.token_file.empty())
      throw CliError{Utf8ToCp932Lossy("--token-file は --jvlink と一緒に指定してください。")};
    emulated_ = std::make_unique<EmulatedJvLink>(ServiceFolderOf(options, app_dir), *host_clock_);
    link_ = emulated_.get();
  } else if (options.jvlink == "com") {
    if (!options.service.empty())
      throw CliError{Utf8ToCp932Lossy("--service と --jvlink は一緒に指定できません。")};
#ifdef _WIN32
    auto com = std::make_unique<ComJvLink>();
    if (!com->ready())
      throw CliError{Utf8ToCp932Lossy("JV-Link を使えません: " + com->last_error())};
    link_ = com.get();
    com_ = std::move(com);
#else
    throw CliError{Utf8ToCp932Lossy("--jvlink com は Windows でのみ使えます。")};
#endif
  } else {
    if (!options.service.empty())
      throw CliError{Utf8ToCp932Lossy("--service と --jvlink は一緒に指定できません。")};
    std::optional<BridgeAddress> address = ParseBridgeUrl(options.jvlink);
    if (!address)
      throw CliError{Utf8ToCp932Lossy(
          "--jvlink は tcp://ホスト:ポート の形で指定してください: " + options.jvlink)};
    RemoteJvLinkOptions remote;
    remote.address = *address;
    if (!options.token_file.empty()) {
      std::optional<std::string> token = ReadTokenFile(options.token_file);
      if (!token)
        throw CliError{Utf8ToCp932Lossy("--token-file を読めません: " + options.token_file)};
      remote.token = std::move(*token);
    }
    remote_ = std::make_unique<RemoteJvLink>(std::move(remote));
    link_ = remote_.get();
  }
  const int rc = link_->JVInit(jv::kSoftwareId);
  if (rc != jv::kOk) {
    std::string message = std::string(CP932("JVInitエラーが発生しました。：")) + std::to_string(rc);
    if (remote_ && !remote_->last_error().empty()) message += " (" + remote_->last_error() + ")";
    throw CliError{message};
  }
}

std::optional<std::string> ReadTokenFile(const std::filesystem::path& file) {
  std::optional<std::string> text = ReadFileBytes(file);
  if (!text) return std::nullopt;
  std::string line = text->substr(0, text->find_first_of("\r\n"));
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
  return line;
}

ServiceConnection::~ServiceConnection() = default;

VirtualClock* ServiceConnection::virtual_clock() {
  if (emulated_)
    if (VirtualClock* settings_clock = emulated_->SettingsClock()) return settings_clock;
  return dynamic_cast<VirtualClock*>(host_clock_.get());
}

}  // namespace torvane::cli
