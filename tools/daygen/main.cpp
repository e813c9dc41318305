// torvane-daygen: writes the day files of generated meeting days into a data folder.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "day_generator.h"
#include "racing/cp932.h"
#include "shell/utf8_arguments.h"
#include "torvane_version.h"

namespace {

// The trailing %c catches anything after the day, so "2026-06-07x" gives 4 conversions and fails.
// Only an exact three-field match is accepted.
bool ParseDate(const std::string& text, int& y, int& m, int& d) {
  char tail = 0;
  return std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3;
}

void NextDay(torvane::DayGenOptions& o) {
  using namespace std::chrono;
  // Going through sys_days rolls over months and years: 2026-06-30 becomes 2026-07-01, and
  // 2026-12-31 becomes 2027-01-01.
  const sys_days next = sys_days{year{o.year} / month{static_cast<unsigned>(o.month)} /
                                 static_cast<unsigned>(o.day)} +
                        days{1};
  const year_month_day ymd{next};
  o.year = static_cast<int>(ymd.year());
  o.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  o.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

}  // namespace

int main(int argc, char** argv) {
  const torvane::Utf8Arguments utf8_arguments(argc, argv);
  torvane::DayGenOptions o;
  std::string data_dir;
  std::string date = "2026-06-07";
  int days = 1;
  bool quiet = false;

  CLI::App app{
      "Writes the day files of generated JRA meeting days (race cards, entries, two odds "
      "snapshots, results and payoffs) into a data folder."};
  app.name("torvane-daygen");
  app.set_version_flag("--version", std::string("torvane-daygen ") + torvane::kProgramVersion);
  app.add_option("--data", data_dir, "data folder to write into (created when missing)")
      ->required();
  app.add_option("--seed", o.seed, "random seed; the same seed and options give the same files");
  app.add_option("--date", date, "meeting day YYYY-MM-DD");
  app.add_option("--days", days, "number of consecutive days from --date")
      ->check(CLI::Range(1, 366));
  app.add_option("--venues", o.venues, "venues (1-3)");
  app.add_option("--tracks", o.track_codes,
                 "track codes 01-10, one per venue (e.g. --tracks 05 09); sets --venues");
  app.add_option("--races", o.races_per_venue, "races per venue (1-12)");
  app.add_option("--min-runners", o.min_runners, "fewest registered horses of a race (2-18)");
  app.add_option("--max-runners", o.max_runners, "most registered horses of a race (2-18)");
  app.add_option("--scratch-rate", o.scratch_rate, "chance a horse is scratched");
  app.add_option("--missing-first-rate", o.missing_first_rate,
                 "chance a race has no first odds snapshot");
  app.add_option("--missing-second-rate", o.missing_second_rate,
                 "chance a race has no second odds snapshot");
  app.add_option("--finished-rate", o.finished_rate, "share of races with results and payoffs");
  app.add_option("--tie-rate", o.tie_rate, "chance a race has forced equal win and quinella odds");
  app.add_option("--dead-heat-rate", o.dead_heat_rate, "chance a finished race has a dead heat");
  app.add_option("--huge-trio-rate", o.huge_trio_rate,
                 "chance a race of 10+ runners has trio odds of 10000.0 or more");
  app.add_option("--early-card-rate", o.early_card_rate,
                 "chance a race's entries carry data category 1 (early card)");
  app.add_flag("--pad-ra", o.pad_ra_to_36, "fill the RA file to 36 lines with blank lines");
  app.add_flag("--pad-ra-first", o.pad_ra_first, "with --pad-ra: the blank lines first");
  app.add_flag("--quiet,-q", quiet, "print nothing on success");
  CLI11_PARSE(app, argc, argv);

  // --tracks sets the venue count only when --venues was not given. If both are given,
  // CheckDayGenOptions judges whether they agree.
  if (!o.track_codes.empty() && app.count("--venues") == 0) {
    o.venues = static_cast<int>(o.track_codes.size());
  }
  // The date is parsed after CLI11 has run. Bad input exits with 2, as option problems do; a
  // failed write exits with 1.
  if (!ParseDate(date, o.year, o.month, o.day)) {
    std::fprintf(stderr, "torvane-daygen: --date must be YYYY-MM-DD, not %s\n", date.c_str());
    return 2;
  }
  // Options are checked once. The later days of a --days run differ only in the date that NextDay
  // advances.
  if (const std::string problem = torvane::CheckDayGenOptions(o); !problem.empty()) {
    std::fprintf(stderr, "torvane-daygen: %s\n", problem.c_str());
    return 2;
  }
  // Each day's files are written before the next day is generated. A failed write stops the run,
  // leaving the earlier days on disk.
  for (int i = 0; i < days; ++i) {
    const std::vector<torvane::GeneratedFile> files = torvane::GenerateDay(o);
    std::string error;
    if (!torvane::WriteDay(files, torvane::PathFromUtf8(data_dir), &error)) {
      std::fprintf(stderr, "torvane-daygen: %s\n", error.c_str());
      return 1;
    }
    if (!quiet) {
      for (const torvane::GeneratedFile& file : files) {
        // Each written file is reported as its UTF-8 name and byte count, separated by a tab.
        std::printf("%s\t%zu bytes\n", file.name_utf8.c_str(), file.bytes.size());
      }
    }
    NextDay(o);
  }
  return 0;
}
