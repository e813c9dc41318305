// `companion-import`: "時系列ｵｯｽﾞより取得" on a loaded day, optionally after choosing the companion
// folder as "時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定" does; the information box printed, then the day reloaded. The
// companion's records also go to the odds archive of the application folder.
#include <memory>
#include <string>
#include <vector>

#include "auxiliary/companion_odds_import.h"
#include "cli/acquisition_support.h"
#include "cli/command_support.h"
#include "cli/file_commands.h"
#include "racing/cp932.h"
#include "shell/error_log.h"
#include "shell/settings_keys.h"

namespace torvane::cli {

void RegisterCompanionImportCommand(CLI::App& app) {
  struct Options {
    std::string day;
    std::string folder;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "companion-import",
      "take both odds snapshots of every race of a day from the companion viewer's files");
  command->add_option("--day", options->day, "day entry, e.g. 2026年06月06日")->required();
  command->add_option("--folder", options->folder,
                      "choose (and store) the companion data folder first");
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      const std::filesystem::path app_dir = AppDirOf(app);
      SystemClock clock;
      DaySession session(app_dir, clock);
      if (!options->folder.empty()) {
        const std::optional<std::string> folder = Utf8ToCp932(options->folder);
        if (!folder)
          throw CliError{Utf8ToCp932Lossy("フォルダ名に使えない文字があります：" + options->folder)};
        std::string error;
        if (!Write(session.settings(), kDirJikeiretu, *folder, &error))
          throw CliError{Utf8ToCp932Lossy(error)};
      }
      session.Load(options->day);

      // The program's start: the error log keeps its last lines and notes the start.
      ErrorLog error_log(app_dir);
      error_log.StartUp(clock);
      CommandOddsCapture capture(app_dir, clock, error_log);

      CompanionImportRequest request;
      request.day = &session.day();
      request.day_entry = session.day_entry();
      request.app_dir = app_dir;
      request.data_dir = session.data_dir();
      request.folder_setting = Read(session.settings(), kDirJikeiretu);
      request.capture = capture.get();
      const CompanionImportOutcome outcome = ImportCompanionOdds(request);
      if (outcome.status != CompanionImportStatus::Imported) throw CliError{outcome.message};
      std::string message = outcome.message;
      for (size_t at; (at = message.find("\r\n")) != std::string::npos;)
        message.replace(at, 2, "\n");
      PrintUtf8Line(stdout, message);
      std::vector<std::string> reported;
      if (!outcome.archive_error.empty()) reported.push_back(outcome.archive_error);
      ThrowIfFailed(reported, outcome.file_errors);
      // The reload that shows the new snapshots.
      session.Load(options->day);
    });
  });
}

}  // namespace torvane::cli
