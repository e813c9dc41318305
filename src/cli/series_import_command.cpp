// `series-import --from YYYY-MM-DD --to YYYY-MM-DD`: the service's own odds time series ("0B41",
// "0B42") of every race of the stored days in the range into the odds archive
// (acquire/service_time_series.h), a line of counts per day and a total. A race that fails is
// named on standard error and the rest goes on; any failure exits 1 at the end.
#include <memory>
#include <optional>
#include <string>

#include "acquire/service_time_series.h"
#include "cli/acquisition_commands.h"
#include "cli/acquisition_support.h"
#include "cli/command_support.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/app_dir.h"
#include "shell/error_log.h"

namespace torvane::cli {
namespace {

// yyyymmdd of "YYYY-MM-DD", a real date.
std::optional<int> ParseDateOption(const std::string& text) {
  // The shape is checked first: exactly ten characters, dashes at positions 4 and 7, digits
  // everywhere else. This way the stoi calls below never meet a non-digit.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[static_cast<size_t>(i)] < '0' || text[static_cast<size_t>(i)] > '9')
      return std::nullopt;
  const JapanTime t{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                    std::stoi(text.substr(8, 2)), 0, 0, 0};
  // A coarse range check, followed by a round trip through Unix seconds and back. The round trip
  // rejects days a month does not have, such as day 31 of a 30-day month, because the converted
  // time no longer equals t.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) return std::nullopt;
  if (JapanTimeFromUnixSeconds(ToUnixSeconds(t)) != t) return std::nullopt;
  // The packed yyyymmdd form lets --from and --to be compared as plain integers.
  return t.year * 10000 + t.month * 100 + t.day;
}

// Wraps ParseDateOption and puts the option's name in the error message.
int DateOption(const std::string& name, const std::string& text) {
  const std::optional<int> date = ParseDateOption(text);
  if (!date)
    throw CliError{Utf8ToCp932Lossy(name + " の日付が正しくありません（YYYY-MM-DD）: " + text)};
  return *date;
}

// "Nﾚｰｽ M件（追加 A、重複 D）" (CP932).
std::string Counts(int races, int records, int added, int duplicates) {
  // The CP932 format text is copied into a std::string so that Format receives the CP932 bytes as
  // a C string.
  return Format(std::string(CP932("%dﾚｰｽ %d件（追加 %d、重複 %d）")).c_str(), races, records, added,
                duplicates);
}

}  // namespace

void RegisterSeriesImportCommand(CLI::App& app) {
  struct Options {
    AcquisitionOptions acquisition;
    std::string from;
    std::string to;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "series-import",
      "fetch the service's odds time series (0B41, 0B42) of every race of the stored days in a "
      "date range into the odds archive");
  AddAcquisitionOptions(*command, options->acquisition);
  command->add_option("--from", options->from, "first day, YYYY-MM-DD")->required();
  command->add_option("--to", options->to, "last day, YYYY-MM-DD")->required();
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      const int from = DateOption("--from", options->from);
      const int to = DateOption("--to", options->to);
      // Equal dates are accepted, which imports a single day.
      if (from > to)
        throw CliError{Utf8ToCp932Lossy("--from " + options->from + " は --to " + options->to +
                                        " 以前の日付にしてください。")};
      const std::filesystem::path app_dir = AppDirOf(app);
      // Only days already stored in the data folder are imported. An empty range fails before any
      // service connection is opened.
      const std::vector<std::string> days = StoredDaysBetween(DataDir(app_dir), from, to);
      if (days.empty())
        throw CliError{Utf8ToCp932Lossy(options->from + " から " + options->to +
                                        " までのﾃﾞｰﾀがありません。")};

      ServiceConnection service(app, options->acquisition, app_dir);
      const Clock& clock = service.clock();
      ErrorLog error_log(app_dir);
      CommandOddsCapture capture(app_dir, clock, error_log);
      // The archive must be writable; if it is not, the command stops before any day is fetched.
      if (!capture.get()->active())
        throw CliError{std::string(CP932("ｵｯｽﾞ履歴（odds.sqlite）に書き込めないため、取り込めません。"))};

      int races = 0, records = 0, added = 0, duplicates = 0, errors = 0;
      // A day's errors do not stop the loop. They are printed and counted, and that day's counts
      // still go into the totals.
      for (const std::string& day : days) {
        const DaySeriesImport imported =
            ImportDaySeries(service.link(), DataDir(app_dir), day, *capture.get());
        for (const std::string& error : imported.errors) {
          PrintUtf8Line(stderr, error);
          // Each stream is flushed after every line, so errors and counts appear in order when
          // both streams go to one terminal.
          std::fflush(stderr);
        }
        PrintUtf8Line(stdout, day + ": " +
                                  Counts(imported.races, imported.records, imported.added,
                                         imported.duplicates) +
                                  (imported.errors.empty()
                                       ? std::string()
                                       : Format(std::string(CP932("、ｴﾗｰ %d")).c_str(),
                                                static_cast<int>(imported.errors.size()))));
        std::fflush(stdout);
        races += imported.races;
        records += imported.records;
        added += imported.added;
        duplicates += imported.duplicates;
        errors += static_cast<int>(imported.errors.size());
      }
      PrintUtf8Line(stdout, Format(std::string(CP932("合計: %d日 ")).c_str(),
                                   static_cast<int>(days.size())) +
                                Counts(races, records, added, duplicates));
      // The failure is raised only after the total line, so every day's output is printed first.
      if (errors > 0)
        throw CliError{Utf8ToCp932Lossy(std::to_string(errors) +
                                        " 件のエラーがありました（上記を参照）。")};
    });
  });
}

}  // namespace torvane::cli
