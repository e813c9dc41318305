// Tests of the simulator's day files: a meeting day written straight into a data folder is, byte
// for byte, what the program's own acquisition leaves after that race day against the simulated
// service (the download of the evening before, then `autorun` on a virtual clock); the same seed
// gives the same bytes whichever days are written with it; a day already in the folder is refused
// unless asked to be written anew; and `torvane-sim days` refuses bad arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "day_files_writer.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "service_generator.h"
#include "shell/atomic_file.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr sys_days kSaturday{year{2026} / June / 6};
constexpr sys_days kSunday{year{2026} / June / 7};

// Every file of a folder (UTF-8 name) with its bytes.
std::map<std::string, std::string> FilesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    files[Utf8Path(entry.path().filename())] = ReadFileBytes(entry.path()).value_or("<unread>");
  return files;
}

std::string IsoDate(sys_days date) {
  const year_month_day d{date};
  return Format("%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
}

sim::DayFilesOptions Options(sys_days from, sys_days to, uint64_t seed) {
  sim::DayFilesOptions options;
  options.from = from;
  options.to = to;
  options.seed = seed;
  return options;
}

// The files written by the simulator for the options into a fresh data folder.
std::map<std::string, std::string> Written(const sim::DayFilesOptions& options) {
  test::TempDir dir;
  sim::DayFilesOutcome outcome;
  std::string error;
  EXPECT_TRUE(sim::WriteDayFiles(options, dir.path() / "Data", outcome, &error)) << error;
  return FilesOf(dir.path() / "Data");
}

// The program on race day: the service of the day, its cards downloaded the evening before,
// `autorun` from 09:30 until every result is in, with the times of the settings.
TEST(SimDayFilesTest, AreTheFilesTheProgramLeavesAfterTheRaceDay) {
  struct Case {
    sys_days date;
    uint64_t seed;
    int first_hhmm, second_minutes;
    int missed;  // first snapshots planned at or after post: errors of autorun, not fetched
  } cases[] = {
      {kSaturday, 1, 940, 20, 0},  // two venues
      // Three venues, 11th races sold from the evening before; a first time at or after the
      // first two posts (those races have only the snapshot taken before post, in the first
      // line) and second times that move a minute past the first one.
      {kSunday, 2, 1005, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(IsoDate(c.date));
    test::TempDir work;
    const fs::path service = work.path() / "service", app = work.path() / "app";
    sim::SimOptions service_options;
    service_options.from = service_options.to = c.date;
    service_options.seed = c.seed;
    std::string error;
    ASSERT_TRUE(sim::GenerateService(service_options, service, &error)) << error;
    fs::create_directories(app);
    ASSERT_TRUE(WriteFileAtomic(app / "torvane.ini",
                                Format("[Time]\r\nFirst=%d\r\nSecond=%d\r\n", c.first_hhmm,
                                       c.second_minutes)));
    const std::string day_entry = Cp932ToUtf8Lossy(*DayPartFromRaceKey(sim::DateText(c.date)));
    const auto run = [&](std::vector<std::string> args, sys_days day, const char* clock) {
      args.insert(args.begin(), {"--app-dir", app.string()});
      args.insert(args.end(), {"--service", service.string(), "--clock",
                               IsoDate(day) + " " + clock, "--speed", "0"});
      return test::RunCli(args);
    };
    const test::CliRun download =
        run({"download", "--from", "2026/06/01 00:00:00"}, c.date - days{1}, "20:00");
    ASSERT_EQ(download.exit_code, 0) << download.err;
    const test::CliRun autorun =
        run({"autorun", "--day", day_entry, "--until", "17:30"}, c.date, "09:30");
    if (c.missed == 0) {
      ASSERT_EQ(autorun.exit_code, 0) << autorun.err;
    } else {
      ASSERT_EQ(autorun.exit_code, 1);
      ASSERT_TRUE(autorun.err.starts_with(Format("%d 件の取得エラー", c.missed))) << autorun.err;
    }

    sim::DayFilesOptions options = Options(c.date, c.date, c.seed);
    options.times = {c.first_hhmm, c.second_minutes};
    const std::map<std::string, std::string> written = Written(options);
    const std::map<std::string, std::string> program = FilesOf(app / "Data");
    ASSERT_EQ(written.size(), program.size());
    for (const auto& [name, bytes] : program) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(written.contains(name));
      EXPECT_TRUE(written.at(name) == bytes) << "the file differs";
    }
  }
}

TEST(SimDayFilesTest, SameSeedGivesTheSameBytesWhicheverDaysAreWrittenWithIt) {
  const auto weekend = Written(Options(kSaturday, kSunday, 3));
  EXPECT_EQ(weekend.size(), Written(Options(kSaturday - days{1}, kSunday + days{1}, 3)).size());
  EXPECT_TRUE(weekend == Written(Options(kSaturday, kSunday, 3)));
  // The Sunday alone (written on one lane) is the weekend's Sunday (written beside the Saturday).
  for (const auto& [name, bytes] : Written(Options(kSunday, kSunday, 3))) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(weekend.contains(name));
    EXPECT_TRUE(weekend.at(name) == bytes);
  }
  const auto other = Written(Options(kSaturday, kSunday, 4));
  EXPECT_FALSE(weekend == other);
}

TEST(SimDayFilesTest, ADayInTheFolderIsRefusedUnlessWrittenAnew) {
  test::TempDir dir;
  const fs::path data = dir.path() / "Data";
  sim::DayFilesOutcome outcome;
  std::string error;
  ASSERT_TRUE(sim::WriteDayFiles(Options(kSunday, kSunday, 5), data, outcome, &error)) << error;
  EXPECT_EQ(outcome.days, 1);
  // A venue file the new day will not have, and a file that is not a day file.
  const fs::path stale = data / PathFromUtf8("2026年06月07日函館.jvSEr");
  ASSERT_TRUE(WriteFileAtomic(stale, "stale\r\n"));
  ASSERT_TRUE(WriteFileAtomic(data / "notes.txt", "mine\r\n"));
  const auto before = FilesOf(data);

  // Saturday is new, Sunday is there: nothing is written.
  EXPECT_FALSE(sim::WriteDayFiles(Options(kSaturday, kSunday, 6), data, outcome, &error));
  EXPECT_EQ(outcome.existing, std::vector<std::string>{"2026年06月07日"});
  EXPECT_NE(error.find("2026年06月07日のデイファイルが"), std::string::npos) << error;
  EXPECT_NE(error.find("--overwrite"), std::string::npos) << error;
  EXPECT_TRUE(FilesOf(data) == before);

  // Written anew: the Sunday of the other seed, its old files gone, the other file kept.
  sim::DayFilesOptions anew = Options(kSaturday, kSunday, 6);
  anew.overwrite = true;
  ASSERT_TRUE(sim::WriteDayFiles(anew, data, outcome, &error)) << error;
  EXPECT_EQ(outcome.days, 2);
  EXPECT_EQ(outcome.existing.size(), 1u);
  std::map<std::string, std::string> expected = Written(Options(kSaturday, kSunday, 6));
  expected["notes.txt"] = "mine\r\n";
  EXPECT_TRUE(FilesOf(data) == expected);
}

TEST(SimDayFilesTest, DaysCommandRefusesBadArgumentsAndWritesOtherwise) {
  test::TempDir dir;
  const std::string data = (dir.path() / "Data").string();
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;  // contained in standard error
  } cases[] = {
      {{"--from", "2026-06-08", "--to", "2026-06-01"}, 2, "--from の日付が --to より後です"},
      {{"--from", "2026/06/01", "--to", "2026-06-08"}, 2, "YYYY-MM-DD"},
      {{"--from", "2026-02-30", "--to", "2026-06-08"}, 2, "YYYY-MM-DD"},
      {{"--from", "2026-06-01", "--to", "2026-06-08", "--first", "9:40"}, 2, "HH:MM"},
      {{"--from", "2026-06-01", "--to", "2026-06-08", "--first", "11:00"}, 2, "09:00 から 10:59"},
      {{"--from", "2026-06-01", "--to", "2026-06-08", "--second-before", "0"}, 2, "1 から 60"},
      {{"--from", "2026-06-01", "--to", "2026-06-08", "--second-before", "5m"}, 2, "分数"},
      {{"--from", "2026-06-01"}, 2, "--to"},
      {{"--from", "2026-06-01", "--to", "2026-06-08", "-q"}, 0, ""},
      {{"--from", "2026-06-01", "--to", "2026-06-08"}, 1, "--overwrite"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"days", "--data", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.back());
    const auto before = fs::exists(data) ? FilesOf(data) : std::map<std::string, std::string>{};
    const test::CliRun run = test::RunProgram(TORVANE_SIM_PATH, args);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    const auto after = fs::exists(data) ? FilesOf(data) : std::map<std::string, std::string>{};
    if (c.exit_code == 0) EXPECT_TRUE(after == Written(Options(kSaturday, kSunday, 1)));
    else EXPECT_TRUE(after == before);  // a refusal writes nothing
  }
}

}  // namespace
}  // namespace torvane
