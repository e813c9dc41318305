// torvane-sim: writes a simulated JRA-VAN service folder for the emulated JV-Link, or the day files
// of every meeting day between two dates straight into a data folder.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <string>

#include "day_files_writer.h"
#include "service_generator.h"
#include "racing/cp932.h"
#include "shell/utf8_arguments.h"
#include "torvane_version.h"

namespace {

// Reads "YYYY-MM-DD" into a date; false leaves out untouched. Dates are checked as real calendar
// days, and the 1986-2099 range is left to CheckDayFilesOptions.
bool ParseDate(const std::string& text, std::chrono::sys_days& out) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // The trailing %c is filled only when text follows the day, so any tail makes the count 4. A
  // missing field makes it lower, and only exactly 3 fields pass. With "%4d", five year digits
  // stop the match at the first dash and return 1.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
  const std::chrono::year_month_day ymd{std::chrono::year{y},
                                        std::chrono::month{static_cast<unsigned>(m)},
                                        std::chrono::day{static_cast<unsigned>(d)}};
  // Rejects month 0 or 13 and days past the month's end; a negative month or day wraps to a large
  // unsigned and fails here too.
  if (!ymd.ok()) return false;
  out = std::chrono::sys_days{ymd};
  return true;
}

// "HH:MM" as the number HHMM; false unless two digits, a colon and two digits of a time of day.
bool ParseClock(const std::string& text, int& hhmm) {
  // Exactly five characters with the colon third; the loop then checks only the four digit
  // positions.
  if (text.size() != 5 || text[2] != ':') return false;
  for (size_t i : {0, 1, 3, 4})
    if (text[i] < '0' || text[i] > '9') return false;
  const int hour = (text[0] - '0') * 10 + (text[1] - '0');
  const int minute = (text[3] - '0') * 10 + (text[4] - '0');
  // Hours above 23 are refused, so "24:00" fails. The 09:00-10:59 window is enforced later by
  // CheckDayFilesOptions, not here.
  if (hour > 23 || minute > 59) return false;
  // For example, "09:40" gives 9 * 100 + 40 = 940, the form AcquisitionTimes::first_hhmm holds.
  hhmm = hour * 100 + minute;
  return true;
}

// `days`: exit 0 when written, 1 when refused or a file could not be written, 2 on bad
// arguments.
int RunDays(const std::string& folder, const std::string& from, const std::string& to,
            const std::string& first, const std::string& second_before,
            torvane::sim::DayFilesOptions options, bool quiet) {
  // Every argument failure returns 2 before WriteDayFiles runs, so nothing in the folder is
  // touched.
  if (!ParseDate(from, options.from) || !ParseDate(to, options.to)) {
    std::fprintf(stderr, "torvane-sim: 日付は YYYY-MM-DD で指定してください（--from %s --to %s）。\n",
                 from.c_str(), to.c_str());
    return 2;
  }
  if (!ParseClock(first, options.times.first_hhmm)) {
    std::fprintf(stderr, "torvane-sim: --first は HH:MM の時刻です。指定された値: %s\n",
                 first.c_str());
    return 2;
  }
  int minutes = 0;
  char tail = 0;
  // Returns 1 only when the whole text is one integer: "20" passes, while "20m" fills the tail (2)
  // and "m" fills nothing (0). The 1-60 range is left to CheckDayFilesOptions.
  if (std::sscanf(second_before.c_str(), "%d%c", &minutes, &tail) != 1) {
    std::fprintf(stderr, "torvane-sim: --second-before は分数（1～60）です。指定された値: %s\n",
                 second_before.c_str());
    return 2;
  }
  options.times.second_minutes = minutes;
  // WriteDayFiles repeats this check, but checking here makes bad values exit with 2 rather than
  // 1.
  if (const std::string problem = torvane::sim::CheckDayFilesOptions(options); !problem.empty()) {
    std::fprintf(stderr, "torvane-sim: %s\n", problem.c_str());
    return 2;
  }
  torvane::sim::DayFilesOutcome outcome;
  std::string error;
  // Refused existing days, listing, removal and write failures all arrive here as exit 1, with
  // WriteDayFiles' first error.
  if (!torvane::sim::WriteDayFiles(options, torvane::PathFromUtf8(folder), outcome, &error)) {
    std::fprintf(stderr, "torvane-sim: %s\n", error.c_str());
    return 1;
  }
  if (!quiet) {
    // Bytes are shown in decimal megabytes: 2,500,000 bytes prints "2.5 MB".
    std::printf("%d 開催日（%d レース）のデイファイルを %s に書きました（%.1f MB）", outcome.days,
                outcome.races, folder.c_str(), static_cast<double>(outcome.bytes) / 1e6);
    // existing can be non-empty here only with --overwrite, since without it WriteDayFiles
    // returned false.
    if (!outcome.existing.empty()) std::printf("。うち %zu 日は書き直し", outcome.existing.size());
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const torvane::Utf8Arguments utf8_arguments(argc, argv);
  std::string folder, from, to, cadence = "sparse";
  torvane::sim::SimOptions options;
  bool quiet = false;

  CLI::App app{"Simulated JRA-VAN service for the emulated JV-Link."};
  app.name("torvane-sim");
  app.set_version_flag("--version", std::string("torvane-sim ") + torvane::kProgramVersion);
  // Exactly one subcommand must be given, so after parsing either days or generate was parsed.
  // This is why from and to can be shared by both.
  app.require_subcommand(1);
  CLI::App* generate = app.add_subcommand(
      "generate",
      "Writes the service folder of every meeting day (Saturday, Sunday) between two dates: "
      "cards, odds announced through the day, schedule, results and video list.");
  generate->add_option("--service", folder, "service folder (created when missing)")->required();
  generate->add_option("--from", from, "first date YYYY-MM-DD")->required();
  generate->add_option("--to", to, "last date YYYY-MM-DD")->required();
  generate->add_option("--seed", options.seed,
                       "random seed; the same dates, seed and cadence give the same files");
  generate->add_option("--cadence", cadence,
                       "how often the odds are announced: sparse (every 20-30 minutes, the "
                       "default) or realistic (every 10 minutes, down to every minute near post)");
  generate->add_flag("--quiet,-q", quiet, "print nothing on success");

  // first and second_before stay text until RunDays parses them, so bad values get its own
  // messages instead of CLI11's.
  std::string data, first = "09:40";
  torvane::sim::DayFilesOptions day_options;
  CLI::App* days = app.add_subcommand(
      "days",
      "Writes the day files of every meeting day between two dates into a data folder, as the "
      "program leaves them after each race day: final cards, both odds snapshots of every race, "
      "results and payoffs.");
  days->add_option("--data", data, "the data folder (an application folder's Data; created when "
                                   "missing)")
      ->required();
  days->add_option("--from", from, "first date YYYY-MM-DD")->required();
  days->add_option("--to", to, "last date YYYY-MM-DD")->required();
  days->add_option("--seed", day_options.seed,
                   "random seed; the same dates, seed and times give the same files, and the "
                   "same markets as `generate` with that seed");
  days->add_option("--first", first, "the first snapshot's time HH:MM, 09:00-10:59 (default 09:40)");
  std::string second_before = "20";
  days->add_option("--second-before", second_before,
                   "the second snapshot, minutes before each race's post, 1-60 (default 20)");
  days->add_flag("--overwrite", day_options.overwrite,
                 "write anew the meeting days that already have day files in the folder "
                 "(otherwise they are refused and nothing is written)");
  days->add_flag("--quiet,-q", quiet, "print nothing on success");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --version through this exception with exit code 0.
    return app.exit(e) == 0 ? 0 : 2;  // --help; or a usage error, said by CLI11
  }

  // When days was not parsed, the required single subcommand means generate was, and the rest of
  // main runs it.
  if (days->parsed()) return RunDays(data, from, to, first, second_before, day_options, quiet);

  if (!ParseDate(from, options.from) || !ParseDate(to, options.to)) {
    std::fprintf(stderr, "torvane-sim: dates must be YYYY-MM-DD\n");
    return 2;
  }
  // cadence defaults to "sparse", so the else branch is reached only for an explicitly given other
  // word.
  if (cadence == "sparse") {
    options.cadence = torvane::sim::Cadence::kSparse;
  } else if (cadence == "realistic") {
    options.cadence = torvane::sim::Cadence::kRealistic;
  } else {
    std::fprintf(stderr,
                 "torvane-sim: --cadence は sparse（20～30分ごとの発表）か realistic（発走前ほど"
                 "細かく、最後の10分は毎分）のどちらかです。指定された値: %s\n",
                 cadence.c_str());
    return 2;
  }
  if (const std::string problem = torvane::sim::CheckSimOptions(options); !problem.empty()) {
    std::fprintf(stderr, "torvane-sim: %s\n", problem.c_str());
    return 2;
  }
  std::string error;
  int files = 0;
  // files receives the count of files written, used only for the success line.
  if (!torvane::sim::GenerateService(options, torvane::PathFromUtf8(folder), &error, &files)) {
    std::fprintf(stderr, "torvane-sim: %s\n", error.c_str());
    return 1;
  }
  if (!quiet) std::printf("%d files written to %s\n", files, folder.c_str());
  return 0;
}
