/*
 * Shared plumbing of the acquisition commands: the options each subcommand adds, merging in
 * options given on the root before the subcommand, parsing the clock and --from texts, and
 * ServiceConnection. ServiceConnection turns the merged options into a clock, resolves the JV-Link
 * choice from the options or the settings file, opens the connection on that clock and calls
 * JVInit, so a constructed one holds an initialized link. Every refusal is thrown as a CliError
 * with a CP932 message. CommandOddsCapture opens the odds archive but only prints a problem.
 */
#include "cli/acquisition_support.h"

#include <cstdio>
#include <system_error>

#include "cli/command_support.h"
#include "cli/day_session.h"
#include "racing/cp932.h"
#include "shell/settings_keys.h"
#include "shell/virtual_clock.h"

namespace torvane::cli {

// Unset values stay empty (speed without a value), so WithOptionsBeforeTheCommand can tell an
// option left out from one given.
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

// The subcommand's own options win: a root option fills a field only when it was given on the root
// (count > 0) and the field is still empty. Example: --clock A odds --clock B keeps B; --clock A
// odds takes A.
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

// Unlike --clock, --from is written with slashes and must have seconds, "yyyy/mm/dd hh:nn:ss".
std::optional<JapanTime> ParseFromOption(std::string_view text) {
  return ParseDateTimeText(text, '/', /*seconds_optional=*/false);
}

std::filesystem::path ServiceFolderOf(const AcquisitionOptions& options,
                                      const std::filesystem::path& app_dir) {
  return EmulatedServiceFolder(GivenServiceFolder(PathFromUtf8(options.service)), app_dir);
}

ServiceConnection::ServiceConnection(const CLI::App& root, const AcquisitionOptions& own,
                                     const std::filesystem::path& app_dir) {
  const AcquisitionOptions options = WithOptionsBeforeTheCommand(root, own);
  // --speed only scales a virtual clock started by --clock, so alone it is refused.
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

  // The command line's choice: --jvlink, else --service (the emulated service).
  JvLinkChoiceSources sources;
  if (!options.jvlink.empty()) {
    sources.option = ParseJvLinkChoice(options.jvlink);
    // Any parsed kind but the control or a bridge counts as emulated and may go with --service.
    // The conflict is checked before the parse failure, so an unreadable --jvlink given with
    // --service reports the conflict.
    const bool emulated = sources.option && sources.option->kind != JvLinkKind::kControl &&
                          sources.option->kind != JvLinkKind::kBridge;
    if (!emulated && !options.service.empty())
      throw CliError{Utf8ToCp932Lossy("--service と --jvlink は一緒に指定できません。")};
    if (!sources.option)
      throw CliError{Utf8ToCp932Lossy(
          "--jvlink は tcp://ホスト:ポート の形で指定してください: " + options.jvlink)};
  } else if (!options.service.empty()) {
    sources.option = JvLinkChoice{JvLinkKind::kEmulated, {}, {}};
  } else {
    // With neither option the settings file decides; when ReadJvLinkSetting yields nothing, the
    // message quotes the raw Connection value.
    const SettingsFile settings(SettingsFilePath(app_dir));
    sources.setting = ReadJvLinkSetting(settings);
    if (!sources.setting)
      throw CliError{MalformedConnectionSettingMessage(Read(settings, kJvLinkConnection))};
  }
  const std::filesystem::path given_service = GivenServiceFolder(PathFromUtf8(options.service));
  NoteServiceFolders(sources, given_service, app_dir);
  JvLinkChoice choice = ResolveJvLinkChoice(sources);
  // True when the command line, not the settings file, produced the resolved kind; it picks the
  // wording of the control error below.
  const bool option_chose = sources.option && sources.option->kind == choice.kind;
  // --token-file replaces the choice's token file and is refused for the emulated service.
  if (!options.token_file.empty()) {
    if (choice.kind == JvLinkKind::kEmulated)
      throw CliError{Utf8ToCp932Lossy("--token-file は --jvlink と一緒に指定してください。")};
    choice.token_file = PathFromUtf8(options.token_file);
  }

  connection_ = std::make_unique<JvLinkConnection>(
      choice, EmulatedServiceFolder(given_service, app_dir), *host_clock_);
  // Each problem is worded after where the choice came from: the --token-file option or the
  // setting's token file, --jvlink com or the settings file's Connection.
  switch (connection_->problem()) {
    case JvLinkConnection::Problem::kNone: break;
    case JvLinkConnection::Problem::kTokenFileUnreadable:
      if (!options.token_file.empty())
        throw CliError{Utf8ToCp932Lossy("--token-file を読めません: " + options.token_file)};
      throw CliError{UnreadableTokenFileSettingMessage(choice.token_file)};
    case JvLinkConnection::Problem::kControlNotOnThisSystem:
      if (option_chose)
        throw CliError{Utf8ToCp932Lossy("--jvlink com は Windows でのみ使えます。")};
      throw CliError{Utf8ToCp932Lossy(
          "設定ファイル torvane.ini の [JVLink] Connection の com は Windows でのみ使えます。")};
    case JvLinkConnection::Problem::kControlUnavailable:
      throw CliError{Utf8ToCp932Lossy("JV-Link を使えません: " + connection_->last_error())};
  }
  // Any result but kOk stops the command; for a bridge, the connection's last error text, when
  // there is one, follows the code in parentheses.
  const int rc = connection_->link().JVInit(jv::kSoftwareId);
  if (rc != jv::kOk) {
    std::string message = std::string(CP932("JVInitエラーが発生しました。：")) + std::to_string(rc);
    if (choice.kind == JvLinkKind::kBridge && !connection_->last_error().empty())
      message += " (" + connection_->last_error() + ")";
    throw CliError{message};
  }
}

ServiceConnection::~ServiceConnection() = default;

CommandOddsCapture::CommandOddsCapture(const std::filesystem::path& app_dir, const Clock& clock,
                                       ErrorLog& error_log)
    : capture_(&archive_, error_log, clock) {
  const std::string problem = OpenCaptureArchive(archive_, app_dir, clock);
  // An archive that cannot be opened does not stop the command: the problem is printed on standard
  // error and flushed, and construction completes.
  if (problem.empty()) return;
  PrintUtf8Line(stderr, problem);
  std::fflush(stderr);
}

}  // namespace torvane::cli
