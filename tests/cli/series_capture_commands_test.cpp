// Series capture and the service's time series end to end against the emulated JV-Link of a
// simulated Saturday: `autorun --series` keeps the announcements between the snapshots in the
// odds archive and leaves the day files exactly as a run without it does; on a service announcing
// at the realistic cadence, fetched at a real pace, the archive holds a full series of every race;
// `series-import` brings the service's 0B41/0B42 series of the stored days into the archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "archive/odds_archive.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "support/simulated_saturday.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::kSaturday;
using test::ScheduledRace;

// Every file of a folder tree by relative path, with its bytes.
std::map<std::string, std::string> FilesUnder(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), root).generic_string()] =
        ReadFileBytes(entry.path()).value_or("<unreadable>");
  }
  return files;
}

int MinuteOfAnnounced(std::int64_t yyyymmddhhmm) {
  return static_cast<int>(yyyymmddhhmm / 100 % 100 * 60 + yyyymmddhhmm % 100);
}

int MinuteOfPost(const std::string& hhmm) {
  return std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(2, 2));
}

class SeriesCaptureCommandsTest : public test::SimulatedSaturday {
 protected:
  void SetUp() override {
    if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
    SimulatedSaturday::SetUp();
  }

  // Every announcement of a race and kind in the application folder's archive.
  std::vector<ArchiveEntry> Series(const std::string& key, int kind) const {
    const FixedClock clock{JapanTime{2026, 6, 6, 18, 0, 0}};
    OddsArchive archive;
    EXPECT_TRUE(archive.Open(app_.path(), clock, ArchiveAccess::Read))
        << Cp932ToUtf8Lossy(archive.error());
    ArchiveRead<std::vector<ArchiveEntry>> series = archive.Series(key, kind);
    EXPECT_TRUE(series.ok()) << Cp932ToUtf8Lossy(series.error);
    return series.value;
  }

  void ExpectArchiveClean() {
    const test::CliRun check = Run({"archive", "check"});
    EXPECT_EQ(check.exit_code, 0) << check.err;
    EXPECT_TRUE(check.out.starts_with("ｵｯｽﾞ履歴に問題はありません")) << check.out;
  }

  // The O1/O2 records of the service's odds file of a race, announced by 18:00.
  int ServiceRecords(const std::string& key, char kind) const {
    int n = 0;
    for (const std::string& line :
         ReadLines(service_ / "realtime" / "odds" / (key + ".txt")).value_or(std::vector<std::string>{}))
      n += line.size() > 2 && line[0] == 'O' && line[1] == kind;
    return n;
  }
};

TEST_F(SeriesCaptureCommandsTest, AutorunSeriesFillsTheArchiveAndLeavesTheDayFilesAsTheyAre) {
  // The same morning run twice from the same downloaded cards: without and with --series.
  test::TempDir plain;
  fs::copy(app_.path(), plain.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const std::vector<std::string> common{"autorun", "--day", kSaturday, "--until", "12:30",
                                        "--service", service_.string(), "--clock",
                                        "2026-06-06 09:30", "--speed", "0"};
  std::vector<std::string> without{"--app-dir", plain.path().string()};
  without.insert(without.end(), common.begin(), common.end());
  const test::CliRun before = test::RunCli(without);
  ASSERT_EQ(before.exit_code, 0) << before.err;
  EXPECT_EQ(before.out.find("時系列ｵｯｽﾞ"), std::string::npos) << before.out;

  std::vector<std::string> with = common;
  with.push_back("--series");
  const test::CliRun run = Run(with);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");

  EXPECT_EQ(FilesUnder(app_.path() / "Data"), FilesUnder(plain.path() / "Data"));

  // The announcements between the snapshots come from series capture, none after post; the log
  // counts what it added.
  int captured = 0;
  for (const ScheduledRace& race : races_) {
    SCOPED_TRACE(race.key);
    for (int k = 1; k <= 5; ++k) {
      const std::vector<ArchiveEntry> series = Series(race.key, k);
      for (const ArchiveEntry& entry : series) {
        captured += entry.source == ArchiveSource::SeriesCapture;
        EXPECT_LE(MinuteOfAnnounced(entry.announced), MinuteOfPost(race.post));
      }
    }
  }
  EXPECT_GT(captured, 0);
  EXPECT_NE(run.out.find("時系列ｵｯｽﾞ: "), std::string::npos) << run.out;
  const size_t total = run.out.find("時系列ｵｯｽﾞ 合計: ");
  ASSERT_NE(total, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("（" + std::to_string(captured) + "件追加）", total), std::string::npos)
      << run.out.substr(total);
  ExpectArchiveClean();
}

TEST_F(SeriesCaptureCommandsTest, SeriesPollErrorsAreReportedOnceAndTheSnapshotsGoOn) {
  // The 24 opens after the morning batch fail: each second snapshot among them is reported, the
  // series polls among them once; the snapshots planned later are taken.
  std::string faults;
  for (size_t call = races_.size() + 1; call <= races_.size() + 24; ++call)
    faults += "JVRTOpen -504 " + std::to_string(call) + "\r\n";
  ASSERT_TRUE(WriteFileAtomic(service_ / "faults.txt", faults));
  const test::CliRun run = RunAt({"autorun", "--day", kSaturday, "--until", "12:30", "--series"},
                                 "2026-06-06 09:30");
  EXPECT_EQ(run.exit_code, 1);
  size_t series_errors = 0;
  for (size_t at = 0; (at = run.out.find("R:時系列ｵｯｽﾞ ", at)) != std::string::npos; ++at)
    ++series_errors;
  EXPECT_EQ(series_errors, 1u) << run.out;
  for (size_t s = 0; s < races_.size(); ++s) {
    SCOPED_TRACE(races_[s].key);
    EXPECT_EQ(KeyOf(OddsLine(1, 2 * s)), races_[s].key);
    if (races_[s].post >= "1130" && races_[s].post <= "1230") {
      EXPECT_EQ(KeyOf(OddsLine(1, 2 * s + 1)), races_[s].key);
    }
  }
}

// The check of a whole race day: the realistic cadence, every open taking two seconds of the
// service's clock.
class RealisticSeriesCaptureTest : public SeriesCaptureCommandsTest {
 protected:
  RealisticSeriesCaptureTest() {
    realistic_cadence_ = true;
    seed_ = 2;  // three venues
  }
};

TEST_F(RealisticSeriesCaptureTest, AFullDayKeepsEveryRacesSeriesAndBothSnapshots) {
  ASSERT_TRUE(WriteFileAtomic(service_ / "service.ini",
                              "[Clock]\r\nStart=20260606093000\r\nSpeed=0.001\r\n"
                              "[Realtime]\r\nSecondsPerOpen=2\r\n"));
  const test::CliRun run = RunAt({"autorun", "--day", kSaturday, "--until", "17:30", "--series"},
                                 "2026-06-06 09:30");
  ASSERT_EQ(run.exit_code, 0) << run.err << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
  EXPECT_EQ(races_.size(), 36u);

  for (size_t s = 0; s < races_.size(); ++s) {
    const ScheduledRace& race = races_[s];
    const int post = MinuteOfPost(race.post);
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE(race.key + " O" + std::to_string(k));
      // Both snapshots in the day files, and the archive's record at their times is theirs.
      for (size_t line : {2 * s, 2 * s + 1}) {
        const std::string record = OddsLine(k, line);
        ASSERT_EQ(KeyOf(record), race.key);
        EXPECT_EQ(ArchivedAt(k, record), record);
      }
      const std::vector<ArchiveEntry> series = Series(race.key, k);
      EXPECT_GE(series.size(), 15u);
      std::vector<int> last_half_hour;
      for (const ArchiveEntry& entry : series) {
        const int minute = MinuteOfAnnounced(entry.announced);
        if (minute >= post - 30 && minute <= post) last_half_hour.push_back(minute);
      }
      ASSERT_FALSE(last_half_hour.empty());
      for (size_t i = 1; i < last_half_hour.size(); ++i)
        EXPECT_LE(last_half_hour[i] - last_half_hour[i - 1], 2) << "at minute " << last_half_hour[i];
    }
  }
  ExpectArchiveClean();
}

TEST_F(SeriesCaptureCommandsTest, SeriesImportBringsTheServicesSeriesOfTheStoredDays) {
  const std::map<std::string, std::string> day_files = FilesUnder(app_.path() / "Data");
  // A race the service has no odds for any more: named, and the other races go on.
  const ScheduledRace& lost = races_[3];
  fs::remove(service_ / "realtime" / "odds" / (lost.key + ".txt"));
  int expected = 0;
  for (const ScheduledRace& race : races_)
    expected += ServiceRecords(race.key, '1') + ServiceRecords(race.key, '2');
  ASSERT_GT(expected, 0);

  const std::vector<std::string> import{"series-import", "--from", "2026-06-01", "--to",
                                        "2026-06-07"};
  const test::CliRun first = RunAt(import, "2026-06-06 18:00");
  EXPECT_EQ(first.exit_code, 1);
  EXPECT_NE(first.err.find(lost.key + "）: サービスに時系列ｵｯｽﾞがありません"), std::string::npos)
      << first.err;
  const std::string n = std::to_string(races_.size());
  const std::string counts = std::to_string(expected) + "件（追加 " + std::to_string(expected);
  EXPECT_EQ(first.out, std::string(kSaturday) + ": " + n + "ﾚｰｽ " + counts + "、重複 0）、ｴﾗｰ 1\n" +
                           "合計: 1日 " + n + "ﾚｰｽ " + counts + "、重複 0）\n");

  for (const ScheduledRace& race : races_) {
    SCOPED_TRACE(race.key);
    for (int k = 1; k <= 2; ++k) {
      const std::vector<ArchiveEntry> series = Series(race.key, k);
      EXPECT_EQ(static_cast<int>(series.size()), ServiceRecords(race.key, static_cast<char>('0' + k)));
      for (const ArchiveEntry& entry : series)
        EXPECT_EQ(entry.source, ArchiveSource::ServiceTimeSeries);
    }
    EXPECT_TRUE(Series(race.key, 3).empty());
  }
  EXPECT_EQ(FilesUnder(app_.path() / "Data"), day_files);
  ExpectArchiveClean();

  // Again: everything is already there.
  const test::CliRun second = RunAt(import, "2026-06-06 18:00");
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_NE(second.out.find("件（追加 0、重複 " + std::to_string(expected) + "）"), std::string::npos)
      << second.out;
}

TEST_F(SeriesCaptureCommandsTest, SeriesImportRefusesABadRange) {
  struct Case {
    const char* from;
    const char* to;
    const char* err;
  } cases[] = {
      {"2026-06-07", "2026-06-06", "--from 2026-06-07 は --to 2026-06-06 以前の日付にしてください。"},
      {"2026-02-30", "2026-06-06", "--from の日付が正しくありません（YYYY-MM-DD）: 2026-02-30"},
      {"2026-06-01", "2026/06/07", "--to の日付が正しくありません（YYYY-MM-DD）: 2026/06/07"},
      {"2026-05-01", "2026-05-31", "2026-05-01 から 2026-05-31 までのﾃﾞｰﾀがありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to);
    const test::CliRun run =
        RunAt({"series-import", "--from", c.from, "--to", c.to}, "2026-06-06 18:00");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, std::string(c.err) + "\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace torvane
