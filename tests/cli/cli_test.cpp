// torvane-cli end to end: lists in UTF-8, copy bytes as the clipboard gets them, and failures that
// print the system's message on standard error, exit non-zero and write nothing to standard output.
#include <gtest/gtest.h>

#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "support/records.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary application folder with a copy of the golden 2015-06-07 Data
// folder, so files one test adds never reach another.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::CopyTree(test::TestDataDir() / "golden" / "2015-06-07" / "Data", app_.path() / "Data");
  }
  // The folder as a string, ready to follow --app-dir.
  std::string app() const { return app_.path().string(); }
  test::TempDir app_;
};

TEST_F(CliTest, DaysAreListedNewestFirst) {
  // The two extra day files hold no records, and notes.txt is not a day file. The expected list
  // puts the golden day between the two, leaves notes.txt out and drops the .jvRA suffix.
  for (const char* other : {"2015年05月31日.jvRA", "2015年06月13日.jvRA", "notes.txt"})
    test::WriteDayFile(app_.path() / "Data", other, {});
  test::CliRun run = test::RunCli({"--app-dir", app(), "days"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "2015年06月13日\n2015年06月07日\n2015年05月31日\n");
}

TEST_F(CliTest, RacesAndCopyOfTheGoldenDay) {
  test::CliRun races = test::RunCli({"--app-dir", app(), "races", "--day", "2015年06月07日"});
  ASSERT_EQ(races.exit_code, 0) << races.err;
  // There is one line per race, at positions 0 to 35, which is why the failure test below refuses
  // position 36.
  EXPECT_EQ(std::count(races.out.begin(), races.out.end(), '\n'), 36);
  test::CliRun copy =
      test::RunCli({"--app-dir", app(), "copy", "tanfuku", "--day", "2015年06月07日", "--race", "10"});
  ASSERT_EQ(copy.exit_code, 0) << copy.err;
  auto want = ReadFileBytes(test::TestDataDir() / "golden/2015-06-07/expected/slot10/copy-tanfuku.txt");
  ASSERT_TRUE(want);
  EXPECT_TRUE(copy.out == *want);
}

TEST_F(CliTest, FailuresPrintTheMessageAndNothingElse) {
  // A day of eight races, and one whose SE file is missing.
  std::vector<std::string> ra;
  for (int r = 1; r <= 8; ++r) ra.push_back(test::RaRecord(test::Key("20150531", "05", r), 8));
  test::WriteDayFile(app_.path() / "Data", "2015年05月31日.jvRA", ra);
  // The 31st gets an SE file with no lines, and the 30th gets none at all. The 30th's RA file then
  // holds the 31st's eight records plus a ninth keyed to the 30th.
  test::WriteDayFile(app_.path() / "Data", "2015年05月31日東京.jvSEr", test::SeFileLines({}));
  ra.push_back(test::RaRecord(test::Key("20150530", "05", 9), 8));
  test::WriteDayFile(app_.path() / "Data", "2015年05月30日.jvRA", ra);

  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"copy", "srf", "--day", "2015年06月08日", "--race", "0"}, "2015年06月08日.jvRAが見つかりません。"},
      {{"copy", "srf", "--day", "../2015年06月07日", "--race", "0"}, "が見つかりません。"},
      {{"copy", "srf", "--day", "2015年05月31日", "--race", "0"},
       "本ソフトは当日全レースの出馬表データを揃えてからご利用ください。"},
      {{"copy", "srf", "--day", "2015年05月30日", "--race", "0"}, "データ作成が未完了のようです。"},
      {{"copy", "srf", "--day", "2015年06月07日", "--race", "36"}, "レース一覧に位置 36 のレースはありません"},
      {{"races", "--day", "2015年06月08日"}, "が見つかりません。"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--app-dir", app()};
    // --app-dir goes ahead of the command words.
    args.insert(args.end(), c.args.begin(), c.args.end());
    test::CliRun run = test::RunCli(args);
    EXPECT_NE(run.exit_code, 0) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    // Only a part of standard error is checked, so the ../ case matches on the shared ending
    // whatever path the message names.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // An unknown copy kind is checked only for a non-zero exit and empty standard output.
  test::CliRun bad_kind = test::RunCli({"--app-dir", app(), "copy", "nonsense", "--day", "x", "--race", "0"});
  EXPECT_NE(bad_kind.exit_code, 0);
  EXPECT_EQ(bad_kind.out, "");
}

}  // namespace
}  // namespace torvane
