// torvane-cli series, archive stats and archive check end to end on a small day whose first race
// has two announcements of win/place and quinella odds in the archive: the JSON and CSV shapes,
// blank and withdrawn odds as null (empty in CSV), and the failures.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "archive/odds_archive.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "support/records.h"
#include "support/run_cli.h"
#include "support/small_day.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// SetUp writes a small day and archives three announcements for its first race, and Run points
// each CLI call at that day's directory, so every test reads the same archive.
class ArchiveCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test here needs the archive, so a build without it skips the whole fixture rather than
    // failing.
    if (!ArchiveBuilt()) GTEST_SKIP() << "this build has no odds archive";
    day_.Write();
    const std::string key = test::Key(test::SmallDay::kDate, "06", 1);
    // Two win/place records for race 1, announced at 09:40 and 10:10; the series lists them in
    // that order.
    std::string o1a = test::OddsRecord(1, key, "0940"), o1b = test::OddsRecord(1, key, "1010");
    // Odds are stored in tenths: "0023" reads as 2.3 and "0150" as 15.0.
    test::PutTan(o1a, 1, "0023");
    test::PutTan(o1a, 2, "0150");
    // "----" comes out as null in JSON and as an empty cell in CSV; horse 2 gets no place odds, so
    // its place pair is [null, null].
    test::PutTan(o1a, 3, "----");  // withdrawn
    test::PutFuku(o1a, 1, "0011", "0015");
    test::PutTan(o1b, 1, "0021");
    std::string o2 = test::OddsRecord(2, key, "0940");
    // Only pair 01-02 is set ("000123" reads as 12.3), so the other two pairs of the three horses
    // come out null.
    test::PutUmaren(o2, 1, "000123");
    // The loop takes pointers so the records are changed in place before they are copied into
    // inputs below.
    for (std::string* record : {&o1a, &o1b, &o2}) test::Put(*record, head::kDataCategory, "1");
    // The fetch times are written as numbers; 20060115094012 shows up as "2006-01-15 09:40:12".
    // The QuickOdds input is the 10:10 record, which shows as "quick-odds".
    const ArchiveInput inputs[] = {{key, 1, o1a, ArchiveSource::Automatic, 20060115094012},
                                   {key, 2, o2, ArchiveSource::Automatic, 20060115094012},
                                   {key, 1, o1b, ArchiveSource::QuickOdds, 20060115101005}};
    OddsArchive archive;
    ASSERT_TRUE(archive.Open(day_.dir.path(), clock_));
    // All three inputs must be added; none may be counted as a duplicate.
    ASSERT_EQ(archive.AppendBatch(inputs).added, 3);
  }
  test::CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--app-dir", day_.dir.path().string()});
    return test::RunCli(args);
  }

  test::SmallDay day_{9, 3};  // a day loads with nine races or more
  // The clock is fixed at noon, after both fetch times.
  FixedClock clock_{JapanTime{2006, 1, 15, 12, 0, 0}};
};

TEST_F(ArchiveCommandsTest, SeriesAsJson) {
  // Race "0" is an index into the day's races, so it picks the first race, whose key is checked
  // next.
  const test::CliRun win = Run({"series", "--day", test::SmallDay::kEntryUtf8, "--race", "0"});
  ASSERT_EQ(win.exit_code, 0) << win.err;
  const json out = json::parse(win.out);
  EXPECT_EQ(out["race"], test::Key(test::SmallDay::kDate, "06", 1));
  EXPECT_EQ(out["kind"], "tanfuku");
  ASSERT_EQ(out["announcements"].size(), 2u);
  const json& first = out["announcements"][0];
  EXPECT_EQ(first["announced"], "09:40");
  EXPECT_EQ(first["fetched"], "2006-01-15 09:40:12");
  EXPECT_EQ(first["source"], "automatic");
  EXPECT_EQ(first["odds"], json::parse(R"({"01": 2.3, "02": 15.0, "03": null})"));
  EXPECT_EQ(first["place"]["01"], json::parse("[1.1, 1.5]"));
  EXPECT_EQ(first["place"]["02"], json::parse("[null, null]"));
  EXPECT_EQ(out["announcements"][1]["source"], "quick-odds");
  EXPECT_EQ(out["announcements"][1]["odds"]["01"], 2.1);

  const test::CliRun pairs =
      Run({"series", "--day", test::SmallDay::kEntryUtf8, "--race", "0", "--kind", "umaren"});
  ASSERT_EQ(pairs.exit_code, 0) << pairs.err;
  const json quinella = json::parse(pairs.out)["announcements"];
  ASSERT_EQ(quinella.size(), 1u);
  EXPECT_EQ(quinella[0]["odds"], json::parse(R"({"01-02": 12.3, "01-03": null, "02-03": null})"));
  EXPECT_FALSE(quinella[0].contains("place"));

  // The second race has nothing in the archive.
  const test::CliRun none = Run({"series", "--day", test::SmallDay::kEntryUtf8, "--race", "1"});
  ASSERT_EQ(none.exit_code, 0) << none.err;
  EXPECT_TRUE(json::parse(none.out)["announcements"].empty());
}

TEST_F(ArchiveCommandsTest, SeriesAsCsvForExcel) {
  const test::CliRun csv =
      Run({"series", "--day", test::SmallDay::kEntryUtf8, "--race", "0", "--format", "csv"});
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  // Only the header holds Japanese text, so only it is converted to CP932; the data rows are ASCII
  // and are appended as they are. The 10:10 row has only horse 1's win odds, so its other cells
  // are empty.
  EXPECT_EQ(csv.out, Utf8ToCp932Lossy(
                         "announced,fetched,source,単勝01,単勝02,単勝03,複勝01下,複勝01上,複勝02下,"
                         "複勝02上,複勝03下,複勝03上\r\n") +
                         "09:40,2006-01-15 09:40:12,automatic,2.3,15.0,,1.1,1.5,,,,\r\n"
                         "10:10,2006-01-15 10:10:05,quick-odds,2.1,,,,,,,,\r\n");
}

TEST_F(ArchiveCommandsTest, StatsAndCheck) {
  const test::CliRun stats = Run({"archive", "stats"});
  ASSERT_EQ(stats.exit_code, 0) << stats.err;
  const json figures = json::parse(stats.out);
  EXPECT_EQ(figures["announcements"], 3);
  EXPECT_EQ(figures["races"], 1);
  // The raw size is two type-1 records plus one type-2 record, each at its fixed width.
  EXPECT_EQ(figures["raw_bytes"], 2 * kWidthO[1] + kWidthO[2]);
  EXPECT_GT(figures["disk_bytes"].get<long long>(), 0);

  const test::CliRun check = Run({"archive", "check"});
  EXPECT_EQ(check.exit_code, 0) << check.err;
  EXPECT_EQ(check.out, "ｵｯｽﾞ履歴に問題はありません（3件、1ﾚｰｽ）。\n");
}

TEST_F(ArchiveCommandsTest, FailuresGiveTheMessageAndExitNonZero) {
  // With nine races the valid indexes are 0 to 8, so 9 is out of range.
  const test::CliRun no_race = Run({"series", "--day", test::SmallDay::kEntryUtf8, "--race", "9"});
  EXPECT_NE(no_race.exit_code, 0);
  EXPECT_TRUE(no_race.out.empty());
  EXPECT_FALSE(no_race.err.empty());

  const test::CliRun bad_kind =
      Run({"series", "--day", test::SmallDay::kEntryUtf8, "--race", "0", "--kind", "trio"});
  EXPECT_NE(bad_kind.exit_code, 0);

  // The archive file is overwritten with junk, and its WAL and SHM files are removed so they
  // cannot supply the data, which makes the archive impossible to open.
  std::ofstream(day_.dir.path() / "odds.sqlite", std::ios::binary) << std::string(8192, 'x');
  fs::remove(day_.dir.path() / "odds.sqlite-wal");
  fs::remove(day_.dir.path() / "odds.sqlite-shm");
  const test::CliRun check = Run({"archive", "check"});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_NE(check.err.find("ｵｯｽﾞ履歴を開けません"), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("odds.sqlite"), std::string::npos) << check.err;
}

}  // namespace
}  // namespace torvane
