/*
 * Generates a simulated racing service for one day, 2026-06-06. It then downloads from that
 * service through the command-line tool into the fixture's app folder, and lists that day's races
 * from the service's schedule, sorted by key. Run puts the app folder option in front of every
 * tool call, and RunAt also appends the service, clock and speed options. The remaining helpers
 * read what the tool wrote: lines of the app folder, a line of one odds file, or the odds
 * archive's record for a race as of a given record's announcement. SetUp has to succeed before the
 * others have anything to read.
 */
#include "support/simulated_saturday.h"

#include <algorithm>
#include <chrono>

#include "archive/odds_archive.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "service_generator.h"
#include "shell/atomic_file.h"

namespace torvane::test {

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Splits on runs of spaces only, so tabs stay inside words. For example, "  a  b " gives {"a",
// "b"}, and an empty or all-space line gives no words.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

void SimulatedSaturday::SetUp() {
  sim::SimOptions options;
  // The from and to dates are the same day, so the generated service covers that single day.
  options.from = sys_days{year{2026} / June / 6};
  options.to = sys_days{year{2026} / June / 6};
  options.seed = seed_;
  if (realistic_cadence_) options.cadence = sim::Cadence::kRealistic;
  std::string error;
  ASSERT_TRUE(sim::GenerateService(options, service_, &error)) << error;
  // Every test relies on this download having filled the app folder. A failing exit code stops the
  // setup and shows the tool's standard error.
  CliRun download = RunAt({"download", "--from", "2026/06/01 00:00:00"}, kFridayEvening);
  ASSERT_EQ(download.exit_code, 0) << download.err;
  for (const std::string& line :
       ReadLines(service_ / "realtime" / "schedule.txt").value_or(std::vector<std::string>{})) {
    // Skips blank lines, '#' comments and lines for any other date. A line shorter than eight
    // characters compares unequal and is skipped too.
    if (TrimBlanks(line).empty() || line[0] == '#' || line.compare(0, 8, "20260606") != 0)
      continue;
    const std::vector<std::string> words = Words(line);
    ASSERT_GE(words.size(), 3u) << line;
    // The key is the first word. The other field is the last four characters of the third word; a
    // third word shorter than four characters makes substr throw std::out_of_range.
    races_.push_back({words[0], words[2].substr(words[2].size() - 4)});
  }
  // Sorting by key makes races_ independent of the order of the schedule's lines.
  std::sort(races_.begin(), races_.end(),
            [](const ScheduledRace& a, const ScheduledRace& b) { return a.key < b.key; });
  // Fewer than two races on the day fails the setup.
  ASSERT_GE(races_.size(), 2u);
}

CliRun SimulatedSaturday::Run(std::vector<std::string> args) {
  // The app folder option is inserted before the caller's first argument, so it comes before the
  // command word.
  args.insert(args.begin(), {"--app-dir", app_.path().string()});
  return RunCli(args);
}

CliRun SimulatedSaturday::RunAt(std::vector<std::string> args, const std::string& clock) {
  // These options are appended after the caller's own arguments.
  args.insert(args.end(), {"--service", service_.string(), "--clock", clock, "--speed", "0"});
  return Run(args);
}

std::vector<std::string> SimulatedSaturday::AppLines(const fs::path& relative) const {
  return ReadLines(app_.path() / relative).value_or(std::vector<std::string>{});
}

// Returns line n, counted from 0, of the day's odds file of kind k. A missing file or a too-short
// file gives an empty string.
std::string SimulatedSaturday::OddsLine(int k, size_t n) const {
  const std::vector<std::string> lines =
      AppLines(fs::path("Data") / PathFromUtf8(std::string(kSaturday) + ".jvO" + std::to_string(k)));
  return n < lines.size() ? lines[n] : std::string();
}

// Opens the archive read-only under a fixed clock at noon on the race day. It asks for the latest
// archived record of kind k for the record's race at or before the record's announcement time,
// using 0 when that time cannot be read. Failures are EXPECTs, so the test goes on, and an empty
// string is returned when nothing is found.
std::string SimulatedSaturday::ArchivedAt(int k, const std::string& record) const {
  const FixedClock clock{JapanTime{2026, 6, 6, 12, 0, 0}};
  OddsArchive archive;
  EXPECT_TRUE(archive.Open(app_.path(), clock, ArchiveAccess::Read))
      << Cp932ToUtf8Lossy(archive.error());
  const std::string key = KeyOf(record);
  const auto found = archive.AtOrBefore(key, k, AnnouncedAt(record, key).value_or(0));
  EXPECT_TRUE(found.ok()) << Cp932ToUtf8Lossy(found.error);
  return found.value ? found.value->record : std::string();
}

std::string SimulatedSaturday::KeyOf(const std::string& record) {
  return std::string(FieldAt(record, head::kRaceKey, head::kRaceKeyLen));
}

std::string SimulatedSaturday::AnnouncedOf(const std::string& record) {
  return std::string(FieldAt(record, odds::kAnnounced, odds::kAnnouncedLen));
}

// Characters 8-9 of the key give the track and characters 14-15 the race number, each converted to
// UTF-8.
std::string SimulatedSaturday::TrackAndRace(const std::string& key) {
  return Cp932ToUtf8Lossy(TrackName2(key.substr(8, 2))) + Cp932ToUtf8Lossy(PadInt(key.substr(14, 2)));
}

}  // namespace torvane::test
