// torvane-cli's analysis at another pair of times (--first-at, --second-before or --second-at) on
// a simulated
// Saturday run by `autorun`: at the recorded times every view is the one of the day files; at
// another pair, with the service's whole series in the archive, every view is the one of day
// files rebuilt from the archive at those times, and each race's acquisition times are the newest
// announced by then; bad values and a missing or unreadable archive.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>

#include "archive/odds_archive.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "shell/atomic_file.h"
#include "shell/settings_file.h"
#include "shell/settings_keys.h"
#include "support/odds_series_day.h"
#include "support/simulated_saturday.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::kSaturday;

constexpr std::int64_t kSaturdayDate = 20260606;

// The second moment of a pair for a post time (hhmm): post minus the minutes, a minute later
// when that is not after the first moment.
std::string SecondMoment(const std::string& post, const std::string& first, int minutes) {
  const std::string t = AddMinutes(post, -minutes);
  return t > first ? t : AddMinutes(post, 1 - minutes);
}

class OddsPairCommandsTest : public test::SimulatedSaturday {
 protected:
  // The day run by autorun: both snapshots of every race in the day files and the archive.
  void RunTheDay() {
    const test::CliRun run =
        RunAt({"autorun", "--day", kSaturday, "--until", "17:30"}, "2026-06-06 09:30");
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }

  // Every announcement the service made that day, appended to the archive as its time series.
  void AppendTheServiceSeries() {
    const FixedClock clock{JapanTime{2026, 6, 6, 18, 0, 0}};
    OddsArchive archive;
    ASSERT_TRUE(archive.Open(app_.path(), clock)) << Cp932ToUtf8Lossy(archive.error());
    const std::vector<test::OddsFetch> fetches =
        test::SimulatedDayFetches(std::chrono::sys_days{std::chrono::year{2026} / 6 / 6}, 1);
    const std::vector<ArchiveInput> inputs =
        test::InputsOf(fetches, ArchiveSource::ServiceTimeSeries);
    const ArchiveAppendOutcome outcome = archive.AppendBatch(inputs);
    ASSERT_TRUE(outcome.ok()) << Cp932ToUtf8Lossy(outcome.error);
    ASSERT_EQ(outcome.refused, 0);
    ASSERT_GT(outcome.added, 0);
  }

  // The archive's record of race s and kind k in force at hhmm; empty when there is none.
  std::string ArchivedAtTime(size_t s, int k, const std::string& hhmm) const {
    const FixedClock clock{JapanTime{2026, 6, 6, 18, 0, 0}};
    OddsArchive archive;
    EXPECT_TRUE(archive.Open(app_.path(), clock, ArchiveAccess::Read));
    const auto found = archive.AtOrBefore(races_[s].key, k, kSaturdayDate * 10000 + std::stoi(hhmm));
    EXPECT_TRUE(found.ok()) << Cp932ToUtf8Lossy(found.error);
    return found.value ? found.value->record : std::string();
  }

  // A copy of the application folder whose odds files hold the archive's records at the pair
  // (every race has one at both moments here), and whose time settings are the pair's; a second
  // time of day (hhmm), when given, is every race's second moment.
  void WriteRebuiltCopy(const fs::path& copy, const std::string& first, int minutes,
                        const std::string& second_at = "") const {
    fs::copy(app_.path() / "Data", copy / "Data", fs::copy_options::recursive);
    SettingsFile settings(SettingsFilePath(copy));
    ASSERT_TRUE(Write(settings, kTimeFirst, std::stoi(first)));
    ASSERT_TRUE(Write(settings, kTimeSecond, minutes));
    for (int k = 1; k <= 5; ++k) {
      std::string text;
      for (size_t s = 0; s < races_.size(); ++s) {
        const std::string at_first = ArchivedAtTime(s, k, first);
        const std::string at_second =
            ArchivedAtTime(s, k, second_at.empty() ? SecondMoment(races_[s].post, first, minutes)
                                                   : second_at);
        ASSERT_FALSE(at_first.empty()) << races_[s].key;
        ASSERT_FALSE(at_second.empty()) << races_[s].key;
        text += at_first + "\r\n" + at_second + "\r\n";
      }
      ASSERT_TRUE(WriteFileAtomic(copy / "Data" / PathFromUtf8(std::string(kSaturday) + ".jvO" +
                                                                std::to_string(k)),
                                  text));
    }
  }

  static test::CliRun RunIn(const fs::path& app, std::vector<std::string> args) {
    args.insert(args.begin(), {"--app-dir", app.string()});
    return test::RunCli(args);
  }
  static std::vector<std::string> RaceArgs(size_t s) {
    return {"race", "--day", kSaturday, "--race", std::to_string(s)};
  }
  static std::vector<std::string> With(std::vector<std::string> args,
                                       const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
};

TEST_F(OddsPairCommandsTest, TheRecordedTimesGiveTheDayFilesViews) {
  if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
  RunTheDay();
  for (size_t s = 0; s < races_.size(); ++s) {
    SCOPED_TRACE(races_[s].key);
    const test::CliRun recorded = Run(RaceArgs(s));
    ASSERT_EQ(recorded.exit_code, 0) << recorded.err;
    const test::CliRun at_pair =
        Run(With(RaceArgs(s), {"--first-at", "09:40", "--second-before", "20"}));
    ASSERT_EQ(at_pair.exit_code, 0) << at_pair.err;
    EXPECT_EQ(at_pair.err, "");
    EXPECT_TRUE(at_pair.out == recorded.out) << "the views differ";
  }
  // Either option alone takes the setting for the other (09:40, 20).
  for (const std::vector<std::string>& one : {std::vector<std::string>{"--first-at", "09:40"},
                                              std::vector<std::string>{"--second-before", "20"}})
    EXPECT_TRUE(Run(With(RaceArgs(0), one)).out == Run(RaceArgs(0)).out) << one[0];
}

TEST_F(OddsPairCommandsTest, AnotherPairGivesTheViewsOfDayFilesRebuiltFromTheArchive) {
  if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
  RunTheDay();
  AppendTheServiceSeries();
  test::TempDir rebuilt;
  WriteRebuiltCopy(rebuilt.path(), "0945", 5);
  const std::vector<std::string> pair = {"--first-at", "09:45", "--second-before", "5"};

  int moved = 0;  // races whose acquisition times differ from the recorded ones
  for (size_t s = 0; s < races_.size(); ++s) {
    SCOPED_TRACE(races_[s].key);
    const test::CliRun at_pair = Run(With(RaceArgs(s), pair));
    ASSERT_EQ(at_pair.exit_code, 0) << at_pair.err;
    EXPECT_EQ(at_pair.err, "");
    const test::CliRun expected = RunIn(rebuilt.path(), RaceArgs(s));
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    EXPECT_TRUE(at_pair.out == expected.out) << "the views differ";

    // OzTime1 and OzTime2: the newest announcement at or before each moment, kind by kind.
    const json views = json::parse(at_pair.out);
    const json recorded = json::parse(Run(RaceArgs(s)).out);
    const std::string moments[2] = {"0945", SecondMoment(races_[s].post, "0945", 5)};
    for (int snapshot = 1; snapshot <= 2; ++snapshot) {
      const std::string name = "OzTime" + std::to_string(snapshot);
      for (int k = 1; k <= 5; ++k) {
        const std::string hhmm =
            AnnouncedOf(ArchivedAtTime(s, k, moments[snapshot - 1])).substr(4);
        EXPECT_EQ(views["families"][name][k - 1], hhmm.substr(0, 2) + ":" + hhmm.substr(2))
            << name << " O" << k;
      }
      moved += views["families"][name] != recorded["families"][name];
    }
  }
  EXPECT_GT(moved, 0) << "the pair shows the recorded snapshots only";

  // The other commands read the same odds: the copies, the CSV file and the bet file.
  for (const fs::path& app : {app_.path(), rebuilt.path()}) fs::create_directories(app / "CSV");
  const std::vector<std::vector<std::string>> commands = {
      {"copy", "tanfuku", "--day", kSaturday, "--race", "3"},
      {"copy", "srf", "--day", kSaturday, "--race", "3"},
      {"copy", "indicators", "--day", kSaturday, "--race", "5"},
      {"csv", "--day", kSaturday, "--race", "3"},
      {"betfile", "--day", kSaturday, "--race", "5"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    const test::CliRun at_pair = Run(With(command, pair));
    const test::CliRun expected = RunIn(rebuilt.path(), command);
    ASSERT_EQ(at_pair.exit_code, 0) << at_pair.err;
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    if (command[0] == "copy") {
      EXPECT_TRUE(at_pair.out == expected.out);
    } else if (command[0] == "csv") {
      const std::string name = fs::path(at_pair.out.substr(0, at_pair.out.size() - 1)).filename().string();
      EXPECT_EQ(ReadFileBytes(app_.path() / "CSV" / name),
                ReadFileBytes(rebuilt.path() / "CSV" / name));
    } else {
      EXPECT_EQ(at_pair.out, expected.out);
      for (const auto& entry : fs::directory_iterator(rebuilt.path() / "kaime"))
        EXPECT_EQ(ReadFileBytes(app_.path() / "kaime" / entry.path().filename()),
                  ReadFileBytes(entry.path()));
    }
  }
}

TEST_F(OddsPairCommandsTest, ASecondTimeOfDayGivesTheViewsOfDayFilesRebuiltAtThoseTimes) {
  if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
  RunTheDay();
  AppendTheServiceSeries();
  test::TempDir rebuilt;
  WriteRebuiltCopy(rebuilt.path(), "0945", 20, "1120");
  const std::vector<std::string> pair = {"--first-at", "09:45", "--second-at", "11:20"};
  for (size_t s = 0; s < races_.size(); ++s) {
    SCOPED_TRACE(races_[s].key);
    const test::CliRun at_pair = Run(With(RaceArgs(s), pair));
    ASSERT_EQ(at_pair.exit_code, 0) << at_pair.err;
    const test::CliRun expected = RunIn(rebuilt.path(), RaceArgs(s));
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    EXPECT_TRUE(at_pair.out == expected.out) << "the views differ";
    const std::string hhmm = AnnouncedOf(ArchivedAtTime(s, 1, "1120")).substr(4);
    EXPECT_EQ(json::parse(at_pair.out)["families"]["OzTime2"][0],
              hhmm.substr(0, 2) + ":" + hhmm.substr(2));
  }
  // The same pair through the copies; --second-at alone takes Time/First (09:40).
  const std::vector<std::string> copy = {"copy", "tanfuku", "--day", kSaturday, "--race", "3"};
  EXPECT_TRUE(Run(With(copy, pair)).out == RunIn(rebuilt.path(), copy).out);
  EXPECT_TRUE(Run(With(RaceArgs(2), {"--second-at", "11:20"})).out ==
              Run(With(RaceArgs(2), {"--first-at", "09:40", "--second-at", "11:20"})).out);
}

TEST_F(OddsPairCommandsTest, BadValuesAndAMissingOrUnreadableArchiveStopTheCommand) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* err;  // a part of standard error
  };
  const std::vector<Case> bad_values = {
      {{"race", "--day", kSaturday, "--race", "0", "--first-at", "25:00"}, 2,
       "--first-at の時刻「25:00」が正しくありません"},
      {{"copy", "tanfuku", "--day", kSaturday, "--race", "0", "--first-at", "9時40分"}, 2,
       "--first-at の時刻「9時40分」が正しくありません"},
      {{"csv", "--day", kSaturday, "--race", "0", "--second-before", "-3"}, 2,
       "--second-before の分数「-3」が正しくありません"},
      {{"betfile", "--day", kSaturday, "--race", "0", "--second-before", "abc"}, 2,
       "--second-before の分数「abc」が正しくありません"},
      {{"race", "--day", kSaturday, "--race", "0", "--second-at", "24:00"}, 2,
       "--second-at の時刻「24:00」が正しくありません"},
      {{"csv", "--day", kSaturday, "--race", "0", "--second-before", "5", "--second-at", "11:20"},
       2, "--second-before と --second-at は同時に指定できません"},
      // No archive yet: only the cards were downloaded (a build without one says so).
      {{"race", "--day", kSaturday, "--race", "0", "--second-before", "10"}, 1,
       ArchiveBuilt() ? "）がありません。" : "ｵｯｽﾞ履歴（odds.sqlite）の機能が含まれていません"},
  };
  for (const Case& c : bad_values) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const test::CliRun run = Run(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }

  if (!ArchiveBuilt()) return;
  ASSERT_TRUE(WriteFileAtomic(app_.path() / "odds.sqlite", std::string(4096, 'x')));
  const test::CliRun unreadable =
      Run({"race", "--day", kSaturday, "--race", "0", "--first-at", "10:00"});
  EXPECT_EQ(unreadable.exit_code, 1);
  EXPECT_NE(unreadable.err.find("ｵｯｽﾞ履歴を開けません"), std::string::npos) << unreadable.err;
  EXPECT_EQ(unreadable.out, "");
  // The day files' snapshots are still there without the options.
  EXPECT_EQ(Run({"race", "--day", kSaturday, "--race", "0"}).exit_code, 0);
}

}  // namespace
}  // namespace torvane
