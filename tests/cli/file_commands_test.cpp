// torvane-cli betfile, csv and signal-horses end to end: the golden days' bet files, names,
// messages and CSV files, the failures (message on standard error, non-zero exit, nothing
// written), and the signal-horse list in UTF-8 on the command line and CP932 in the file.
#include <gtest/gtest.h>

#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

// Gives the file's raw bytes, or the text <missing> when it cannot be read, so a missing file
// shows up in the failure message.
std::string Text(const fs::path& file) { return ReadFileBytes(file).value_or("<missing>"); }

// A folder under TestDataDir()/golden and the name --day takes for the same day.
struct GoldenDay {
  const char* folder;
  const char* entry;
};
constexpr GoldenDay kGoldenDays[] = {{"2004-03-14", "2004年03月14日"},
                                     {"2015-06-07", "2015年06月07日"}};

TEST(FileCommandsTest, GoldenBetFilesAndCsvFiles) {
  int compared = 0;
  for (const GoldenDay& day : kGoldenDays) {
    test::TempDir app;
    const fs::path golden = test::TestDataDir() / "golden" / day.folder;
    test::CopyTree(golden / "Data", app.path() / "Data");
    // Each expected/slotNN folder is one race. Folders without betfile-message.txt are skipped,
    // and the count of compared slots must end above zero.
    for (const auto& slot_dir : fs::directory_iterator(golden / "expected")) {
      const fs::path want = slot_dir.path();
      if (!fs::exists(want / "betfile-message.txt")) continue;
      // Drops the four-letter prefix, so slot10 gives 10. stoi and then to_string would turn a
      // padded 07 into 7 for --race.
      const std::string slot = want.filename().string().substr(4);
      SCOPED_TRACE(std::string(day.folder) + " slot " + slot);
      const std::vector<std::string> race = {"--day", day.entry, "--race",
                                             std::to_string(std::stoi(slot))};
      ++compared;

      // Removed first so that the written file, or its absence on failure, comes from this slot's
      // run alone.
      fs::remove_all(app.path() / "kaime");
      std::vector<std::string> args = {"--app-dir", app.path().string(), "betfile"};
      args.insert(args.end(), race.begin(), race.end());
      test::CliRun bet = test::RunCli(args);
      const std::string message = Text(want / "betfile-message.txt");  // UTF-8
      // When betfile-name.txt exists the run must succeed, with the message on standard output and
      // the named file equal to betfile.BET. Otherwise the same message goes to standard error and
      // no kaime folder may appear.
      if (fs::exists(want / "betfile-name.txt")) {
        EXPECT_EQ(bet.exit_code, 0) << bet.err;
        EXPECT_EQ(bet.out, message + "\n");
        const fs::path written = app.path() / "kaime" / Text(want / "betfile-name.txt");
        EXPECT_TRUE(Text(written) == Text(want / "betfile.BET")) << written;
      } else {
        EXPECT_NE(bet.exit_code, 0);
        EXPECT_EQ(bet.err, message + "\n");
        EXPECT_FALSE(fs::exists(app.path() / "kaime"));
      }

      fs::remove_all(app.path() / "CSV");
      // Made empty before each run, because csv fails without the folder, as the failure test
      // shows.
      fs::create_directory(app.path() / "CSV");
      args = {"--app-dir", app.path().string(), "csv"};
      args.insert(args.end(), race.begin(), race.end());
      test::CliRun csv = test::RunCli(args);
      // The expected name is stored as UTF-8, and standard output gives the written path in UTF-8.
      const fs::path written = app.path() / "CSV" / PathFromUtf8(Text(want / "csv-name.txt"));
      EXPECT_EQ(csv.exit_code, 0) << csv.err;
      EXPECT_EQ(csv.out, Utf8Path(written) + "\n");
      EXPECT_TRUE(Text(written) == Text(want / "csv.csv")) << written;
    }
  }
  EXPECT_GT(compared, 0);
}

// Uses the same golden copy as CliTest, with no CSV or kaime folder. Run puts --app-dir ahead of
// the given arguments.
class FileCommandFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::CopyTree(test::TestDataDir() / "golden" / "2015-06-07" / "Data", app_.path() / "Data");
  }
  test::CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--app-dir", app_.path().string()});
    return test::RunCli(args);
  }
  test::TempDir app_;
};

TEST_F(FileCommandFailureTest, FailuresPrintTheMessageAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      // No combination of this race pays 100000 yen or more.
      {{"betfile", "--day", "2015年06月07日", "--race", "12", "--target-payout", "100000",
        "--tickets", "3"},
       "買い目が作成されていません。"},
      {{"csv", "--day", "2015年06月07日", "--race", "1"}, "CSV"},  // the folder is missing
      {{"betfile", "--day", "2015年06月08日", "--race", "0"}, "が見つかりません。"},
      {{"csv", "--day", "2015年06月07日", "--race", "36"},
       "レース一覧に位置 36 のレースはありません"},
  };
  for (const Case& c : cases) {
    test::CliRun run = Run(c.args);
    EXPECT_NE(run.exit_code, 0) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // After every case neither output folder exists, so no failure left anything behind.
  EXPECT_FALSE(fs::exists(app_.path() / "kaime"));
  EXPECT_FALSE(fs::exists(app_.path() / "CSV"));
}

TEST_F(FileCommandFailureTest, BetFileUsesTheNotationFileAndTheGivenSettings) {
  // FmrSRF.txt holds the ticket notation in CP932 with CRLF. Each ticket line then starts with the
  // race number and that notation.
  ASSERT_TRUE(WriteFileAtomic(app_.path() / "FmrSRF.txt", Utf8ToCp932Lossy("三連複\r\n")));
  test::CliRun run = Run({"betfile", "--day", "2015年06月07日", "--race", "10", "--tickets", "3"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "2015年 6月 7日函館11Rの買い目ファイルを作成しました。[買い点数：3点]\n");
  auto lines = ReadLines(app_.path() / "kaime" / "150607.BET");
  ASSERT_TRUE(lines);
  // The file has a first line plus one line per ticket for --tickets 3, so the loop starts at 1.
  ASSERT_EQ(lines->size(), 4u);
  for (size_t i = 1; i < lines->size(); ++i)
    EXPECT_TRUE((*lines)[i].starts_with(Utf8ToCp932Lossy("11R 三連複 "))) << i;
}

// memoba.mem holds the names in CP932 with CRLF, while list prints them in UTF-8 with LF.
TEST_F(FileCommandFailureTest, SignalHorsesListAddRemove) {
  const fs::path file = app_.path() / "memoba.mem";
  EXPECT_EQ(Run({"signal-horses", "list"}).out, "");

  test::CliRun add = Run({"signal-horses", "add", "ディープインパクト", "Zenno", "alpha", "ZENNO"});
  ASSERT_EQ(add.exit_code, 0) << add.err;
  // Four names give three lines. ZENNO matches Zenno regardless of case, and the first spelling
  // stays. alpha sorts ahead of Zenno, so the order ignores case too, since plain byte order would
  // put Z first.
  EXPECT_EQ(Text(file), Utf8ToCp932Lossy("alpha\r\nZenno\r\nディープインパクト\r\n"));
  EXPECT_EQ(Run({"signal-horses", "list"}).out, "alpha\nZenno\nディープインパクト\n");

  // One unknown name fails the whole removal: alpha stays in the file, and the error names the
  // unknown entry.
  test::CliRun unknown = Run({"signal-horses", "remove", "alpha", "nobody"});
  EXPECT_NE(unknown.exit_code, 0);
  EXPECT_NE(unknown.err.find("nobody"), std::string::npos) << unknown.err;
  EXPECT_EQ(Text(file), Utf8ToCp932Lossy("alpha\r\nZenno\r\nディープインパクト\r\n"));

  // ZENNO removes the stored Zenno, so removal also matches regardless of case.
  ASSERT_EQ(Run({"signal-horses", "remove", "ZENNO"}).exit_code, 0);
  EXPECT_EQ(Run({"signal-horses", "list"}).out, "alpha\nディープインパクト\n");

  // Removing every name leaves one empty entry, as the window's deletion does.
  ASSERT_EQ(Run({"signal-horses", "remove", "alpha", "ディープインパクト"}).exit_code, 0);
  EXPECT_EQ(Text(file), "\r\n");
  // The single CRLF is listed as one empty line.
  EXPECT_EQ(Run({"signal-horses", "list"}).out, "\n");

  test::CliRun bad = Run({"signal-horses", "add", "\xF0\x9F\x90\x8E"});  // no CP932 form
  EXPECT_NE(bad.exit_code, 0);
  // The refused add leaves the file unchanged.
  EXPECT_EQ(Text(file), "\r\n");
}

}  // namespace
}  // namespace torvane
