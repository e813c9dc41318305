// torvane-cli on race day end to end against the emulated JV-Link of a simulated Saturday:
// `autorun` takes both snapshots of every race at their planned minutes and the results on the
// automatic results timer, with only injected errors in the error log; its refusals; and
// `companion-import` from the simulator's companion folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "archive/odds_archive.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "shell/atomic_file.h"
#include "support/simulated_saturday.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::kSaturday;
using test::ScheduledRace;

std::vector<std::string> OutLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "hh:mm" of "hhmm".
std::string HourMinute(const std::string& hhmm) {
  return hhmm.substr(0, 2) + ":" + hhmm.substr(2, 2);
}

// The planned second minute with the default settings: 20 minutes before post, but a minute
// after that when it is not later than the first snapshot's 09:40.
std::string SecondPlanned(const std::string& post) {
  const std::string t = AddMinutes(post, -20);
  return t > "0940" ? t : AddMinutes(post, -19);
}

class RaceDayCommandsTest : public test::SimulatedSaturday {
 protected:
  test::CliRun Autorun(const std::string& clock, const std::string& until,
                       const std::string& day = kSaturday) {
    return RunAt({"autorun", "--day", day, "--until", until}, clock);
  }
  std::vector<std::string> ErrorLogLines() const { return AppLines("ErrorLog.txt"); }
  static bool IsErrorLine(const std::string& line) {
    return Cp932ToUtf8Lossy(line).starts_with("【エラー】");
  }
};

TEST_F(RaceDayCommandsTest, AutorunTakesBothSnapshotsOfEveryRaceAndTheResults) {
  const test::CliRun run = Autorun("2026-06-06 09:30", "17:30");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> out = OutLines(run.out);

  // Each race is fetched twice: in the 09:40 batch and in the minute 20 minutes before post.
  for (size_t s = 0; s < races_.size(); ++s) {
    const ScheduledRace& race = races_[s];
    SCOPED_TRACE(race.key);
    const std::string fetch = test::SimulatedSaturday::TrackAndRace(race.key) + "R ｵｯｽﾞ取得中";
    std::vector<std::string> minutes;
    for (const std::string& line : out)
      if (line.size() > 9 && line.substr(9) == fetch) minutes.push_back(line.substr(0, 5));
    EXPECT_EQ(minutes, (std::vector<std::string>{"09:40", HourMinute(SecondPlanned(race.post))}));

    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE("O" + std::to_string(k));
      const std::string first = OddsLine(k, 2 * s);
      const std::string second = OddsLine(k, 2 * s + 1);
      EXPECT_EQ(KeyOf(first), race.key);
      EXPECT_EQ(KeyOf(second), race.key);
      EXPECT_LE(AnnouncedOf(first), "06060940");
      EXPECT_GE(AnnouncedOf(second), AnnouncedOf(first));
      EXPECT_LE(AnnouncedOf(second), "0606" + SecondPlanned(race.post));
    }
  }

  // Results and payoffs of every race are in, and the last reports say so.
  const std::vector<std::string> hr = AppLines(fs::path("Data") / PathFromUtf8(std::string(kSaturday) + ".jvHR"));
  EXPECT_EQ(hr.size(), races_.size());
  const std::string n = std::to_string(races_.size());
  EXPECT_EQ(out.back(), "17:30:00 ｵｯｽﾞ自動取得 終了: 1回目ｵｯｽﾞ " + n + "/" + n + "、2回目ｵｯｽﾞ " +
                            n + "/" + n + "、払戻 " + n + "/" + n);
  const std::vector<std::string> ra = AppLines(fs::path("Data") / PathFromUtf8(std::string(kSaturday) + ".jvRA"));
  ASSERT_EQ(ra.size(), races_.size());
  for (const std::string& line : ra) EXPECT_EQ(line.substr(0, 11), "RA000000000");

  // Asking for results before any is out is no error: the log holds nothing but its start.
  for (const std::string& line : ErrorLogLines()) EXPECT_FALSE(IsErrorLine(line)) << line;
}

TEST_F(RaceDayCommandsTest, AutorunKeepsEverySnapshotInTheOddsArchive) {
  if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
  const test::CliRun run = Autorun("2026-06-06 09:30", "17:30");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (size_t s = 0; s < races_.size(); ++s) {
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE(races_[s].key + " O" + std::to_string(k));
      for (size_t line : {2 * s, 2 * s + 1}) {
        const std::string record = OddsLine(k, line);
        ASSERT_EQ(KeyOf(record), races_[s].key);
        EXPECT_EQ(ArchivedAt(k, record), record);
      }
    }
  }
  const test::CliRun check = Run({"archive", "check"});
  EXPECT_EQ(check.exit_code, 0) << check.err;
  EXPECT_TRUE(check.out.starts_with("ｵｯｽﾞ履歴に問題はありません")) << check.out;
}

TEST_F(RaceDayCommandsTest, AutorunAtARealFetchPaceTakesTheSnapshotsWhoseMinutesPassInABatch) {
  // Every real-time open takes 20 seconds of the service's clock, which otherwise hardly moves:
  // the morning batch of every race lasts minutes, and the second snapshots planned inside it
  // are taken right after it, late.
  ASSERT_TRUE(WriteFileAtomic(service_ / "service.ini",
                              "[Clock]\r\nStart=20260606093000\r\nSpeed=0.001\r\n"
                              "[Realtime]\r\nSecondsPerOpen=20\r\n"));
  const test::CliRun run = Autorun("2026-06-06 09:30", "17:30");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> out = OutLines(run.out);
  const std::string batch_end = AddMinutes("0940", static_cast<int>(races_.size() * 20 / 60));
  std::vector<std::string> late_expected;
  for (const ScheduledRace& race : races_) {
    const std::string planned = SecondPlanned(race.post);
    if (planned < batch_end)
      late_expected.push_back(TrackAndRace(race.key) + "R 2回目ｵｯｽﾞ");
  }
  ASSERT_FALSE(late_expected.empty()) << "no second snapshot planned inside the batch";
  std::vector<std::string> late;
  for (const std::string& line : out)
    if (const size_t at = line.find("分遅れで取得（予定"); at != std::string::npos)
      late.push_back(line.substr(9, line.rfind(' ', at) - 9));
  EXPECT_EQ(late, late_expected) << run.out;
  const std::string n = std::to_string(races_.size());
  EXPECT_TRUE(out.back().ends_with(" ｵｯｽﾞ自動取得 終了: 1回目ｵｯｽﾞ " + n + "/" + n +
                                   "、2回目ｵｯｽﾞ " + n + "/" + n + "、払戻 " + n + "/" + n))
      << out.back();
  // Late snapshots are notices in the error log, not errors.
  int notices = 0;
  for (const std::string& line : ErrorLogLines()) {
    EXPECT_FALSE(IsErrorLine(line)) << line;
    notices += Cp932ToUtf8Lossy(line).starts_with("【通知】");
  }
  EXPECT_EQ(notices, static_cast<int>(late_expected.size()));
}

TEST_F(RaceDayCommandsTest, AutorunLogsInjectedErrorsAndGoesOn) {
  // The third odds open of the day is refused: the third race of the morning batch.
  ASSERT_TRUE(WriteFileAtomic(service_ / "faults.txt", "JVRTOpen -504 3\r\n"));
  const test::CliRun run = Autorun("2026-06-06 09:30", "10:00");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("1 件の取得エラー"), std::string::npos) << run.err;
  const std::string failed = TrackAndRace(races_[2].key) + "R:";
  EXPECT_NE(run.out.find("09:40:00 " + failed), std::string::npos) << run.out;
  std::vector<std::string> errors;
  for (const std::string& line : ErrorLogLines())
    if (IsErrorLine(line)) errors.push_back(Cp932ToUtf8Lossy(line));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("【エラー】09:40:00：" + failed)) << errors[0];
  EXPECT_TRUE(TrimBlanks(OddsLine(1, 4)).empty());  // the refused race has no snapshot
  EXPECT_EQ(KeyOf(OddsLine(1, 6)), races_[3].key);   // the batch went on
}

TEST_F(RaceDayCommandsTest, AutorunRefusals) {
  struct Case {
    const char* clock;
    const char* until;
    const char* err;  // the start of standard error
  } cases[] = {
      {"2026-06-07 09:30", "17:00", "本日のﾃﾞｰﾀを読み込んでください。"},
      {"2026-06-06 09:30", "9:40", "--until の時刻が正しくありません"},
      {"2026-06-06 09:30", "24:00", "--until の時刻が正しくありません"},
      {"2026-06-06 09:30", "09:30", "--until 09:30 は現在時刻 09:30:00 より後にしてください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clock) + " " + c.until);
    const test::CliRun run = Autorun(c.clock, c.until);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err.substr(0, std::string(c.err).size()), c.err) << run.err;
  }

  // With only the early cards (Thursday evening) the cards are not final.
  test::TempDir early_app;
  ASSERT_EQ(test::RunCli({"--app-dir", early_app.path().string(), "download", "--service",
                          service_.string(), "--clock", "2026-06-04 20:00", "--speed", "0",
                          "--from", "2026/06/01 00:00:00"})
                .exit_code,
            0);
  const test::CliRun stale =
      test::RunCli({"--app-dir", early_app.path().string(), "autorun", "--day", kSaturday,
                    "--until", "17:00", "--service", service_.string(), "--clock",
                    "2026-06-06 09:30", "--speed", "0"});
  EXPECT_EQ(stale.exit_code, 1);
  EXPECT_TRUE(stale.err.starts_with("出走表データが最新でありません。")) << stale.err;
}

// Without --day the day of the clock's date is run, so a scheduled task needs no date; a date
// without day files is named in the refusal.
TEST_F(RaceDayCommandsTest, AutorunWithoutDayRunsTheClocksDay) {
  const test::CliRun today = RunAt({"autorun", "--until", "10:00"}, "2026-06-06 09:30");
  ASSERT_EQ(today.exit_code, 0) << today.err << today.out;
  EXPECT_NE(today.out.find(std::string("ｵｯｽﾞ自動取得 開始（") + kSaturday + "）"),
            std::string::npos)
      << today.out;
  EXPECT_EQ(KeyOf(OddsLine(1, 0)), races_[0].key);  // the 09:40 batch was taken

  const test::CliRun monday = RunAt({"autorun", "--until", "17:00"}, "2026-06-08 09:30");
  EXPECT_EQ(monday.exit_code, 1);
  EXPECT_NE(monday.err.find("2026年06月08日.jvRA"), std::string::npos) << monday.err;
}

TEST_F(RaceDayCommandsTest, CompanionImportTakesTheRecordsClosestToThePlannedTimes) {
  const test::CliRun unset = Run({"companion-import", "--day", kSaturday});
  EXPECT_EQ(unset.exit_code, 1);
  EXPECT_EQ(unset.err, "時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定をしてください。\n");

  const fs::path companion = service_ / "companion";
  const test::CliRun run =
      Run({"companion-import", "--day", kSaturday, "--folder", companion.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string n = std::to_string(races_.size());
  EXPECT_TRUE(run.out.starts_with(n + "ﾚｰｽ分の単複枠1回目ｵｯｽﾞ、" + n + "ﾚｰｽ分の単複枠2回目ｵｯｽﾞ、\n"))
      << run.out;
  EXPECT_TRUE(run.out.ends_with("を取りこみました。\n"));

  // The chosen folder is kept: a second import needs no --folder.
  EXPECT_EQ(Run({"companion-import", "--day", kSaturday}).exit_code, 0);

  auto minutes = [](const std::string& hhmm) {
    return std::atoi(hhmm.substr(0, 2).c_str()) * 60 + std::atoi(hhmm.substr(2, 2).c_str());
  };
  for (size_t s = 0; s < races_.size(); ++s) {
    const ScheduledRace& race = races_[s];
    const std::vector<std::string> series =
        ReadLines(companion / race.key.substr(0, 8) / (race.key.substr(8) + ".jvO1")).value();
    const std::string planned[2] = {"0940", SecondPlanned(race.post)};
    for (int snapshot = 0; snapshot < 2; ++snapshot) {
      SCOPED_TRACE(race.key + " snapshot " + std::to_string(snapshot + 1));
      const std::string taken = OddsLine(1, 2 * s + snapshot);
      ASSERT_NE(std::find(series.begin(), series.end(), taken), series.end());
      const int distance =
          std::abs(minutes(AnnouncedOf(taken).substr(4)) - minutes(planned[snapshot]));
      for (const std::string& line : series) {
        if (AnnouncedOf(line).substr(0, 4) != "0606") continue;
        EXPECT_GE(std::abs(minutes(AnnouncedOf(line).substr(4)) - minutes(planned[snapshot])),
                  distance);
      }
    }
  }
}

}  // namespace
}  // namespace torvane
