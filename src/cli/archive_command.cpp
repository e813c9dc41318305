// `archive stats` and `archive check`.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "archive/odds_archive.h"
#include "cli/archive_commands.h"
#include "cli/command_support.h"
#include "racing/cp932.h"

namespace torvane::cli {
namespace {

// The application folder's archive, opened for reading (a missing one reads as empty).
void OpenForReading(OddsArchive& archive, const CLI::App& app, const Clock& clock) {
  // Access is Read, so the archive is only read; when Open fails, the archive's own error text
  // becomes the command's error message.
  if (!archive.Open(AppDirOf(app), clock, ArchiveAccess::Read)) throw CliError{archive.error()};
}

}  // namespace

// "archive" needs exactly one subcommand, stats or check. With fallthrough, options the subcommand
// does not know are handed up to its parent, so root options such as --app-dir may follow it. The
// callbacks keep a reference to app, so app must outlive the parse.
void RegisterArchiveCommand(CLI::App& app) {
  CLI::App* archive = app.add_subcommand("archive", "the odds archive (odds.sqlite)");
  archive->require_subcommand(1);
  archive->fallthrough();

  CLI::App* stats = archive->add_subcommand("stats", "print the archive's figures as JSON");
  stats->fallthrough();
  stats->callback([&app] {
    RunCommand([&] {
      SystemClock clock;
      OddsArchive archive;
      OpenForReading(archive, app, clock);
      const ArchiveRead<ArchiveStats> stats = archive.Stats();
      if (!stats.ok()) throw CliError{stats.error};
      // ordered_json keeps the keys in the listed order, so the line always reads announcements,
      // races, raw_bytes, disk_bytes.
      const nlohmann::ordered_json out = {{"announcements", stats.value.announcements},
                                          {"races", stats.value.races},
                                          {"raw_bytes", stats.value.raw_bytes},
                                          {"disk_bytes", stats.value.disk_bytes}};
      const std::string text = out.dump() + "\n";
      std::fwrite(text.data(), 1, text.size(), stdout);
    });
  });

  CLI::App* check = archive->add_subcommand(
      "check", "check the database and every stored record; exit 1 on a problem");
  check->fallthrough();
  check->callback([&app] {
    RunCommand([&] {
      SystemClock clock;
      OddsArchive archive;
      OpenForReading(archive, app, clock);
      // Every problem is printed first, so the error message with the problem count comes after
      // the list.
      const std::vector<std::string> problems = archive.Check();
      for (const std::string& problem : problems) PrintUtf8Line(stdout, problem);
      if (!problems.empty())
        throw CliError{Utf8ToCp932Lossy("ｵｯｽﾞ履歴に" + std::to_string(problems.size()) +
                                        "件の問題があります。")};
      // Stats are read only once the check has found nothing. Its counts fill the OK line, and a
      // failed read still fails the command.
      const ArchiveRead<ArchiveStats> stats = archive.Stats();
      if (!stats.ok()) throw CliError{stats.error};
      PrintUtf8Line(stdout, Utf8ToCp932Lossy("ｵｯｽﾞ履歴に問題はありません（" +
                                             std::to_string(stats.value.announcements) + "件、" +
                                             std::to_string(stats.value.races) + "ﾚｰｽ）。"));
    });
  });
}

// RegisterSeriesCommand is declared in archive_commands.h with this one.
void RegisterArchiveCommands(CLI::App& app) {
  RegisterArchiveCommand(app);
  RegisterSeriesCommand(app);
}

}  // namespace torvane::cli
